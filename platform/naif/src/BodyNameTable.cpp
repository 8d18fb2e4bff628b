/*
 * Translates between body names and codes in both directions, asking the kernel pool's pairs first
 * and a fixed table second. The pool's pairs are copied into two maps, one for each direction, and
 * the pool's generation number tells when those copies are stale. The lookups are const and never
 * refresh the maps themselves, so update has to run first after a pool change. Within either
 * source a later entry wins over an earlier one.
 */
#include "BodyNameTable.h"

#include <cmath>
#include <vector>

#include "KernelPool.h"
#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

// One built-in pair. Lookups compare the name exactly with a normalized key, so a new entry must
// be upper case with single blanks and none at the ends. Underscores are not turned into blanks,
// which is why MARS_BARYCENTER and MARS BARYCENTER each need an entry.
struct BodyName {
  int code;
  const char *name;
};

// When a code has several names, the last one listed is the one a code
// translates to.
const BodyName BuiltInNames[] = {
  {0, "SSB"}, {0, "SOLAR_SYSTEM_BARYCENTER"}, {0, "SOLAR SYSTEM BARYCENTER"},
  {1, "MERCURY_BARYCENTER"}, {1, "MERCURY BARYCENTER"},
  {2, "VENUS_BARYCENTER"}, {2, "VENUS BARYCENTER"},
  {3, "EMB"}, {3, "EARTH MOON BARYCENTER"}, {3, "EARTH-MOON BARYCENTER"}, {3, "EARTH_BARYCENTER"},
  {3, "EARTH BARYCENTER"},
  {4, "MARS_BARYCENTER"}, {4, "MARS BARYCENTER"},
  {5, "JUPITER_BARYCENTER"}, {5, "JUPITER BARYCENTER"},
  {6, "SATURN_BARYCENTER"}, {6, "SATURN BARYCENTER"},
  {7, "URANUS_BARYCENTER"}, {7, "URANUS BARYCENTER"},
  {8, "NEPTUNE_BARYCENTER"}, {8, "NEPTUNE BARYCENTER"},
  {9, "PLUTO_BARYCENTER"}, {9, "PLUTO BARYCENTER"},
  {10, "SUN"},
  {199, "MERCURY"}, {299, "VENUS"}, {399, "EARTH"}, {301, "MOON"},
  {499, "MARS"}, {401, "PHOBOS"}, {402, "DEIMOS"},
  {599, "JUPITER"}, {501, "IO"}, {502, "EUROPA"}, {503, "GANYMEDE"}, {504, "CALLISTO"}, {505, "AMALTHEA"},
  {506, "HIMALIA"}, {507, "ELARA"}, {508, "PASIPHAE"}, {509, "SINOPE"}, {510, "LYSITHEA"}, {511, "CARME"},
  {512, "ANANKE"}, {513, "LEDA"}, {514, "THEBE"}, {515, "ADRASTEA"}, {516, "METIS"}, {517, "CALLIRRHOE"},
  {518, "THEMISTO"}, {519, "MAGACLITE"}, {520, "TAYGETE"}, {521, "CHALDENE"}, {522, "HARPALYKE"},
  {523, "KALYKE"}, {524, "IOCASTE"}, {525, "ERINOME"}, {526, "ISONOE"}, {527, "PRAXIDIKE"},
  {528, "AUTONOE"}, {529, "THYONE"}, {530, "HERMIPPE"}, {531, "AITNE"}, {532, "EURYDOME"},
  {533, "EUANTHE"}, {534, "EUPORIE"}, {535, "ORTHOSIE"}, {536, "SPONDE"}, {537, "KALE"},
  {538, "PASITHEE"}, {539, "HEGEMONE"}, {540, "MNEME"}, {541, "AOEDE"}, {542, "THELXINOE"},
  {543, "ARCHE"}, {544, "KALLICHORE"}, {545, "HELIKE"}, {546, "CARPO"}, {547, "EUKELADE"},
  {548, "CYLLENE"}, {549, "KORE"}, {550, "HERSE"}, {553, "DIA"},
  {699, "SATURN"}, {601, "MIMAS"}, {602, "ENCELADUS"}, {603, "TETHYS"}, {604, "DIONE"}, {605, "RHEA"},
  {606, "TITAN"}, {607, "HYPERION"}, {608, "IAPETUS"}, {609, "PHOEBE"}, {610, "JANUS"},
  {611, "EPIMETHEUS"}, {612, "HELENE"}, {613, "TELESTO"}, {614, "CALYPSO"}, {615, "ATLAS"},
  {616, "PROMETHEUS"}, {617, "PANDORA"}, {618, "PAN"}, {619, "YMIR"}, {620, "PAALIAQ"}, {621, "TARVOS"},
  {622, "IJIRAQ"}, {623, "SUTTUNGR"}, {624, "KIVIUQ"}, {625, "MUNDILFARI"}, {626, "ALBIORIX"},
  {627, "SKATHI"}, {628, "ERRIAPUS"}, {629, "SIARNAQ"}, {630, "THRYMR"}, {631, "NARVI"},
  {632, "METHONE"}, {633, "PALLENE"}, {634, "POLYDEUCES"}, {635, "DAPHNIS"}, {636, "AEGIR"},
  {637, "BEBHIONN"}, {638, "BERGELMIR"}, {639, "BESTLA"}, {640, "FARBAUTI"}, {641, "FENRIR"},
  {642, "FORNJOT"}, {643, "HATI"}, {644, "HYRROKKIN"}, {645, "KARI"}, {646, "LOGE"}, {647, "SKOLL"},
  {648, "SURTUR"}, {649, "ANTHE"}, {650, "JARNSAXA"}, {651, "GREIP"}, {652, "TARQEQ"}, {653, "AEGAEON"},
  {799, "URANUS"}, {701, "ARIEL"}, {702, "UMBRIEL"}, {703, "TITANIA"}, {704, "OBERON"}, {705, "MIRANDA"},
  {706, "CORDELIA"}, {707, "OPHELIA"}, {708, "BIANCA"}, {709, "CRESSIDA"}, {710, "DESDEMONA"},
  {711, "JULIET"}, {712, "PORTIA"}, {713, "ROSALIND"}, {714, "BELINDA"}, {715, "PUCK"}, {716, "CALIBAN"},
  {717, "SYCORAX"}, {718, "PROSPERO"}, {719, "SETEBOS"}, {720, "STEPHANO"}, {721, "TRINCULO"},
  {722, "FRANCISCO"}, {723, "MARGARET"}, {724, "FERDINAND"}, {725, "PERDITA"}, {726, "MAB"},
  {727, "CUPID"},
  {899, "NEPTUNE"}, {801, "TRITON"}, {802, "NEREID"}, {803, "NAIAD"}, {804, "THALASSA"}, {805, "DESPINA"},
  {806, "GALATEA"}, {807, "LARISSA"}, {808, "PROTEUS"}, {809, "HALIMEDE"}, {810, "PSAMATHE"},
  {811, "SAO"}, {812, "LAOMEDEIA"}, {813, "NESO"},
  {999, "PLUTO"}, {901, "CHARON"}, {902, "NIX"}, {903, "HYDRA"}, {904, "KERBEROS"}, {905, "STYX"},
  {2000001, "CERES"}, {2000002, "PALLAS"}, {2000004, "VESTA"}, {2000016, "PSYCHE"}, {2000021, "LUTETIA"},
  {2000216, "KLEOPATRA"}, {2000253, "MATHILDE"}, {2000433, "EROS"}, {2000511, "DAVIDA"},
  {2002867, "STEINS"}, {2004015, "WILSON-HARRINGTON"}, {2004179, "TOUTATIS"}, {2009969, "1992KD"},
  {2009969, "BRAILLE"}, {2025143, "ITOKAWA"}, {2101955, "BENNU"}, {9511010, "GASPRA"}, {2431010, "IDA"},
  {2431011, "DACTYL"},
  {1000005, "BORRELLY"}, {1000012, "67P/CHURYUMOV-GERASIMENKO (1969 R1)"}, {1000012, "CHURYUMOV-GERASIMENKO"},
  {1000025, "ENCKE"}, {1000036, "HALLEY"}, {1000041, "HARTLEY 2"}, {1000093, "TEMPEL_1"},
  {1000093, "TEMPEL 1"}, {1000107, "WILD 2"}, {1000130, "SHOEMAKER-LEVY 9"}, {1000131, "HYAKUTAKE"},
  {1000132, "HALE-BOPP"}, {1003228, "C/2013 A1"}, {1003228, "SIDING SPRING"},
  {-18, "MGN"}, {-18, "MAGELLAN"}, {-27, "VK1"}, {-27, "VIKING 1 ORBITER"}, {-30, "VK2"},
  {-30, "VIKING 2 ORBITER"}, {-31, "VG1"}, {-31, "VOYAGER 1"}, {-32, "VG2"}, {-32, "VOYAGER 2"},
  {-40, "CLEMENTINE"}, {-41, "MEX"}, {-41, "MARS EXPRESS"}, {-53, "MPF"}, {-53, "MARS PATHFINDER"},
  {-53, "MARS ODYSSEY"}, {-61, "JUNO"}, {-64, "ORX"}, {-64, "OSIRIS-REX"}, {-74, "MRO"},
  {-74, "MARS RECON ORBITER"}, {-76, "MSL"}, {-76, "CURIOSITY"}, {-77, "GLL"}, {-77, "GALILEO ORBITER"},
  {-82, "CAS"}, {-82, "CASSINI"}, {-85, "LUNAR RECONNAISSANCE ORBITER"}, {-85, "LRO"},
  {-93, "NEAR EARTH ASTEROID RENDEZVOUS"}, {-93, "NEAR"}, {-94, "MARS GLOBAL SURVEYOR"}, {-94, "MGS"},
  {-98, "NEW HORIZONS"}, {-121, "BEPICOLOMBO MPO"}, {-121, "MPO"}, {-130, "HAYABUSA"}, {-131, "SELENE"},
  {-131, "KAGUYA"}, {-140, "DEEP IMPACT FLYBY SPACECRAFT"}, {-140, "EPOXI"}, {-143, "TGO"},
  {-150, "HUYGENS PROBE"}, {-202, "MAVEN"}, {-203, "DAWN"}, {-226, "ROSETTA"}, {-236, "MESSENGER"},
  {-248, "VEX"}, {-248, "VENUS EXPRESS"}, {-253, "OPPORTUNITY"}, {-254, "SPIRIT"},
};

}

void BodyNameTable::update(const KernelPool &pool) {
  // The starting value UINT64_MAX differs from an ordinary generation, so the first call builds
  // the maps; after that an unchanged pool costs one comparison.
  if (m_generation == pool.generation()) {
    return;
  }
  // Both maps are emptied before the pool is examined, so pairs that have left the pool do not
  // linger, and after an error only the built-in names answer.
  m_kernelCodes.clear();
  m_kernelNames.clear();
  m_generation = pool.generation();
  const KernelPool::Variable *names = pool.find("NAIF_BODY_NAME");
  const KernelPool::Variable *codes = pool.find("NAIF_BODY_CODE");
  // A pool with neither variable is normal and leaves just the built-in table; one variable
  // without the other is an error.
  if (names == nullptr && codes == nullptr) {
    return;
  }
  if (names == nullptr || codes == nullptr || names->numeric || !codes->numeric || names->size() != codes->size()) {
    // Forgets the generation just stored, so the next call examines the pool again and repeats the
    // error instead of returning early as if the names had been accepted.
    m_generation = UINT64_MAX;
    throw ToolkitError("SPICE(BADDIMENSIONS)",
                       "The kernel variables NAIF_BODY_NAME and NAIF_BODY_CODE must be a list of names and a "
                       "list of codes of the same length.");
  }
  for (size_t i = 0; i < names->size(); ++i) {
    // The pool keeps numbers as doubles, so the code is rounded to the nearest integer; a plain
    // cast would turn 398.9999 into 398.
    int code = static_cast<int>(std::lround(codes->numbers[i]));
    // The key is normalized for comparison, while the name handed back keeps its case and inner
    // blanks. Plain assignment lets a later pair replace an earlier one: two names for one code
    // both translate to it, but the code translates to the second.
    m_kernelCodes[TextTools::squeezedUpper(names->strings[i])] = code;
    m_kernelNames[code] = TextTools::trim(names->strings[i]);
  }
}

// Returns false and leaves code untouched when the name is unknown. Digits get no special
// treatment: "399" is looked up as a name like any other, not read as a number.
bool BodyNameTable::code(const std::string &name, int &code) const {
  std::string key = TextTools::squeezedUpper(name);
  auto kernel = m_kernelCodes.find(key);
  if (kernel != m_kernelCodes.end()) {
    code = kernel->second;
    return true;
  }
  // A kernel pair hides only the same name. If the pool calls 399 "MY EARTH", "EARTH" is still
  // found here and also gives 399.
  for (auto entry = std::rbegin(BuiltInNames); entry != std::rend(BuiltInNames); ++entry) {
    if (key == entry->name) {
      code = entry->code;
      return true;
    }
  }
  return false;
}

// Returns false and leaves name untouched when neither source knows the code.
bool BodyNameTable::name(int code, std::string &name) const {
  auto kernel = m_kernelNames.find(code);
  if (kernel != m_kernelNames.end()) {
    name = kernel->second;
    return true;
  }
  // Scanning from the back makes the last listed name the preferred one: code 0 gives SOLAR SYSTEM
  // BARYCENTER and not SSB, and -85 gives LRO. Reordering the entries of one code therefore
  // changes the name that callers receive.
  for (auto entry = std::rbegin(BuiltInNames); entry != std::rend(BuiltInNames); ++entry) {
    if (entry->code == code) {
      name = entry->name;
      return true;
    }
  }
  return false;
}

}
