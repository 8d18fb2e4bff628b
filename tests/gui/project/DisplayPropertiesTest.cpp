/*
 * Checks how display properties are stored, announced and serialised. Most tests save an object as
 * its XML element, cut out the hexadecimal text and compare it with literal digits or hand it to
 * decodeDisplayValues, which walks the bytes without QDataStream. Others go the opposite way: they
 * feed hand-built streams, elements or a PvlObject to the reading code and compare the result with
 * the source. Signal spies cover the second concern, namely when a change is announced and when it
 * is stored silently.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDataStream>
#include <QSignalSpy>
#include <QXmlInputSource>
#include <QXmlStreamWriter>

#include "ControlDisplayProperties.h"
#include "DisplayValues.h"
#include "FailureText.h"
#include "FileName.h"
#include "ImageDisplayProperties.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The second argument is null and the FileName is empty, so the callers rely on save() needing
  // nothing but the properties themselves.
  QString savedElement(const DisplayProperties &properties) {
    QString text;
    QXmlStreamWriter stream(&text);
    properties.save(stream, nullptr, FileName());
    return text;
  }

  //! The hexadecimal text of a saved displayProperties element.
  QString savedValues(const DisplayProperties &properties) {
    // Takes what follows the first '>' and cuts it at the next '<', so "<a b=\"c\">0001</a>" gives
    // "0001".
    const QString element = savedElement(properties);
    return element.section('>', 1).section('<', 0, 0);
  }

  // The SAX input source is deprecated in Qt, so the warning is silenced for this template and
  // restored right after it.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  template <typename Properties>
  std::unique_ptr<Properties> readElement(const QString &xml) {
    XmlStackedHandlerReader reader;
    // The properties must be constructed on the reader before parse() runs, since that is how they
    // come to receive the element. The reader is a local and is gone when the result is used.
    auto properties = std::make_unique<Properties>(&reader);
    QXmlInputSource source;
    source.setData(xml);
    EXPECT_TRUE(reader.parse(source));
    return properties;
  }
  QT_WARNING_POP

  int colourSum(const QColor &color) {
    return color.red() + color.green() + color.blue();
  }
}

TEST(DisplayPropertiesTest, AMapOfOneSwitchIsFourteenBytesOfVersionTwelve) {
  DisplayProperties properties("image.cub");
  // The expected digits split into count 00000001, key 00000008, type id 00000001 for a bool, null
  // flag 00 and value 01: 4 + 4 + 4 + 1 + 1 = 14 bytes.
  properties.setValue(ImageDisplayProperties::ShowFill, true);
  EXPECT_EQ("0000000100000008000000010001", savedValues(properties));
  EXPECT_EQ("<displayProperties displayName=\"image.cub\">0000000100000008000000010001"
            "</displayProperties>",
            savedElement(properties));
}

TEST(DisplayPropertiesTest, AFreshImagesValuesAreItsFourDefaults) {
  // The colour is not a fixed one, so its expected text is built from the object itself, and the
  // brightness bound is tried on twenty objects instead of one.
  for (int round = 0; round < 20; round++) {
    ImageDisplayProperties properties("image.cub");
    const DisplayValues values = decodeDisplayValues(savedValues(properties));
    const QColor color = properties.getValue(ImageDisplayProperties::Color).value<QColor>();
    ASSERT_EQ(4u, values.size());
    EXPECT_EQ((DisplayValue{1, "true"}), values.at(ImageDisplayProperties::ShowOutline));
    EXPECT_EQ((DisplayValue{1, "true"}), values.at(ImageDisplayProperties::ShowFill));
    EXPECT_EQ((DisplayValue{1, "false"}), values.at(ImageDisplayProperties::ShowDNs));
    // Ten characters are needed: '#', four pairs of digits and the terminator. Alpha 60 prints as
    // 3c; in the stream it is 60 * 257 = 0x3c3c, which the decoder divides by 257 again.
    char expected[16];
    std::snprintf(expected, sizeof expected, "#%02x%02x%02x%02x", 60, color.red(), color.green(),
                  color.blue());
    EXPECT_EQ((DisplayValue{67, expected}), values.at(ImageDisplayProperties::Color));
    EXPECT_GE(colourSum(color), 300);
    EXPECT_EQ(60, color.alpha());
  }
}

TEST(DisplayPropertiesTest, ChangesAreAnnouncedOnlyForSupportedBits) {
  DisplayProperties properties("image.cub");
  QSignalSpy changed(&properties, SIGNAL(propertyChanged(DisplayProperties *)));
  QSignalSpy supported(&properties, SIGNAL(supportAdded(int)));

  // Property 0 counts as supported although no support has been added.
  EXPECT_TRUE(properties.supports(0));
  // The value is stored even though bit 8 is unsupported and nothing is announced. The repeated
  // true further down is an equal value only because of this call.
  properties.setValue(8, true);
  EXPECT_EQ(0, changed.count());

  properties.addSupport(8);
  // Adding the same bit twice must emit supportAdded once.
  properties.addSupport(8);
  EXPECT_EQ(1, supported.count());
  EXPECT_TRUE(properties.supports(8));
  // 9 is 8 | 1, and bit 1 was never added: a mask is not supported when one of its bits is
  // missing.
  EXPECT_FALSE(properties.supports(9));

  properties.setValue(8, true);
  EXPECT_EQ(0, changed.count()) << "an equal value is no change";
  properties.setValue(8, false);
  EXPECT_EQ(1, changed.count());
  properties.setValue(1, QColor(Qt::red));
  EXPECT_EQ(1, changed.count()) << "bit 1 is not supported";
}

TEST(DisplayPropertiesTest, ReadingAnUnsetValueStoresAnInvalidEntryThatIsSaved) {
  DisplayProperties properties("image.cub");
  // getValue() is not a pure read: asking for the absent key 16 leaves an entry behind, so the map
  // saved afterwards has one entry instead of none.
  EXPECT_FALSE(properties.getValue(16).isValid());
  const DisplayValues values = decodeDisplayValues(savedValues(properties));
  ASSERT_EQ(1u, values.size());
  EXPECT_EQ((DisplayValue{0, "invalid"}), values.at(16));
  // And it reads back as the same invalid entry.
  EXPECT_EQ(savedValues(properties),
            DisplayProperties::encodeValues(DisplayProperties::decodeValues(savedValues(properties))));
}

// Qt's reader keeps a colour's kind byte as the stream gives it; a kind Qt
// does not have made a colour that could not even be copied (a damaged
// ".mos" file's): such values read as a damaged stream's, none.
TEST(DisplayPropertiesTest, AColourOfAnUnknownKindReadsAsNoValues) {
  // 1 is QColor::Rgb and 5 is QColor::ExtendedRgb, the highest kind; 6 is the first value past it
  // and 255 the largest the byte can hold.
  for (const int kind : {1, 5, 6, 10, 255}) {
    SCOPED_TRACE(kind);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Without this the stream would use the newest format of the Qt in use, not the version 12
    // layout that display values are saved in.
    out.setVersion(QDataStream::Qt_4_8);
    // One entry with key 16: type id, null flag, kind, then alpha, red, green, blue and padding of
    // 16 bits each. With kind 1 this is opaque red.
    out << quint32(1) << qint32(16) << quint32(QMetaType::QColor) << qint8(0) << quint8(kind)
        << quint16(0xffff) << quint16(0xffff) << quint16(0) << quint16(0) << quint16(0);
    const QMap<int, QVariant> values = DisplayProperties::decodeValues(QString::fromLatin1(bytes.toHex()));
    EXPECT_EQ(kind <= 5 ? 1 : 0, values.size());
  }
}

// A display property is a switch, a colour or none; a stored list (a
// damaged ".mos" file's) claiming millions of entries ended the program
// in Qt's failed allocation. Values of other types read as none.
TEST(DisplayPropertiesTest, AValueOfAnotherTypeReadsAsNoValues) {
  // A stored list starts with its element count. Here the count is about 693 million and no
  // element follows, so the value has to be refused by its type id, before the count is used to
  // reserve memory.
  QByteArray claimed;
  {
    QDataStream out(&claimed, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    out << quint32(1) << qint32(16) << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0x29568691);
  }
  const struct {
    QString hex;
    int values;
  } cases[] = {
      {DisplayProperties::encodeValues({{16, true}, {2, QColor(Qt::red)}}), 2},
      {DisplayProperties::encodeValues({{16, QVariantList{1, 2}}}), 0},
      {DisplayProperties::encodeValues({{16, QStringList{"a"}}, {2, true}}), 0},
      {QString::fromLatin1(claimed.toHex()), 0},
  };
  // One foreign value discards the whole map: the string list case also holds a valid switch under
  // key 2, yet 0 entries are expected, not 1.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.hex.toStdString());
    EXPECT_EQ(c.values, DisplayProperties::decodeValues(c.hex).size());
  }
}

TEST(DisplayPropertiesTest, ElementsReadBackTheirNameAndValues) {
  ImageDisplayProperties original("image.cub");
  // Label and selection are not among the four defaults, so switching them on makes the element
  // carry more than a fresh object would.
  original.setShowLabel(true);
  original.setSelected(true);
  auto copy = readElement<ImageDisplayProperties>(savedElement(original));
  EXPECT_EQ("image.cub", copy->displayName());
  EXPECT_EQ(decodeDisplayValues(savedValues(original)), decodeDisplayValues(savedValues(*copy)));
  // The reader must not become the parent, because the unique_ptr deletes the object.
  EXPECT_EQ(nullptr, copy->parent());

  struct Case {
    const char *xml;
    const char *name;
    size_t entries;
  };
  const Case cases[] = {
      // Written by hand: blanks and line breaks inside the text are skipped.
      {"<displayProperties displayName=\"a.cub\">00000001 00000008\n000000010001</displayProperties>",
       "a.cub", 1},
      {"<displayProperties displayName=\"\">0000000100000008000000010001</displayProperties>", "", 1},
      {"<displayProperties>00000002</displayProperties>", "", 0},
  };
  // The last case claims two entries and then ends. Such a stream yields an empty map, not an
  // error: readElement still expects parse() to succeed.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.xml);
    auto read = readElement<ImageDisplayProperties>(c.xml);
    EXPECT_EQ(c.name, read->displayName());
    EXPECT_EQ(c.entries, decodeDisplayValues(savedValues(*read)).size());
  }
}

TEST(DisplayPropertiesTest, ThePvlObjectHoldsTheNameAndTheSameEncoding) {
  ImageDisplayProperties original("image.cub");
  const PvlObject object = original.toPvl();
  EXPECT_EQ("DisplayProperties", object.name());
  EXPECT_EQ("image.cub", object.findKeyword("DisplayName")[0]);
  EXPECT_EQ(savedValues(original), object.findKeyword("Values")[0]);

  ImageDisplayProperties copy("other.cub");
  QSignalSpy changed(&copy, SIGNAL(propertyChanged(DisplayProperties *)));
  // With all properties supported, a change would be announced, so the count of 0 below shows that
  // fromPvl() replaces the values silently.
  copy.addSupport(ImageDisplayProperties::AllProperties);
  copy.fromPvl(object);
  EXPECT_EQ("image.cub", copy.displayName());
  EXPECT_EQ(savedValues(original), savedValues(copy));
  EXPECT_EQ(0, changed.count());

  // The name is present but Values is not. The name must not be taken over before Values has been
  // found, or the copy would now be called "x".
  PvlObject missing("DisplayProperties");
  missing += PvlKeyword("DisplayName", "x");
  EXPECT_TRUE(failureOf([&] { copy.fromPvl(missing); }).contains("PVL Keyword [Values]"));
  EXPECT_EQ("image.cub", copy.displayName()) << "a failed read changes nothing";
}

TEST(DisplayPropertiesTest, NetworkPropertiesStartUnlabelledAndToggleTheListInTheirAction) {
  ControlDisplayProperties first("a.net");
  ControlDisplayProperties second("b.net");
  EXPECT_FALSE(first.getValue(ControlDisplayProperties::ShowLabel).toBool());
  EXPECT_FALSE(first.getValue(ControlDisplayProperties::Selected).toBool());
  const QColor color = first.getValue(ControlDisplayProperties::Color).value<QColor>();
  EXPECT_GE(colourSum(color), 300);
  EXPECT_EQ(60, color.alpha());

  // The signal carries a ControlDisplayProperties pointer here, unlike the base class signal spied
  // on above; the signature text must match exactly for the spy to connect.
  QSignalSpy changed(&second, SIGNAL(propertyChanged(ControlDisplayProperties *)));
  second.addSupport(ControlDisplayProperties::ShowLabel);

  // The slot takes its targets from the data of the action that triggered it. Data that is not a
  // list, such as 42, must leave the receiver alone.
  QAction notAList(nullptr);
  notAList.setData(42);
  QObject::connect(&notAList, SIGNAL(triggered()), &first, SLOT(toggleShowLabel()));
  notAList.trigger();
  EXPECT_FALSE(first.getValue(ControlDisplayProperties::ShowLabel).toBool());

  // The slot runs on first but the list names second, so second alone is toggled, from false to
  // true with one announcement.
  QAction toggle(nullptr);
  toggle.setData(QVariant::fromValue(QList<ControlDisplayProperties *>{&second}));
  QObject::connect(&toggle, SIGNAL(triggered()), &first, SLOT(toggleShowLabel()));
  toggle.trigger();
  EXPECT_FALSE(first.getValue(ControlDisplayProperties::ShowLabel).toBool())
      << "the sender is not in the list";
  EXPECT_TRUE(second.getValue(ControlDisplayProperties::ShowLabel).toBool());
  EXPECT_EQ(1, changed.count());
  // Looking the type up by its text works only if it was registered under this fully qualified
  // spelling; an unregistered name would give QMetaType::UnknownType.
  EXPECT_EQ(QMetaType::type("QList<Tavi::ControlDisplayProperties *>"),
            qMetaTypeId<QList<ControlDisplayProperties *>>());
}
