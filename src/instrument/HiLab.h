#ifndef HiLab_h
#define HiLab_h

namespace Tavi {
  class Cube;

  /**
   * The four instrument values that HiRISE processing needs from a cube's
   * Instrument group (CPMM number, channel, summing and TDI), and the CCD
   * that a CPMM number belongs to: the CPMMs are numbered by their place in
   * the electronics, the CCDs by their place across the focal plane.
   */
  class HiLab {
    public:
      explicit HiLab(Cube *cube);

      int getCpmm() const {
        return p_cpmmNumber;
      }
      int getChannel() const {
        return p_channelNumber;
      }
      int getSumming() const {
        return p_summing;
      }
      int getTdi() const {
        return p_tdi;
      }
      //! The CCD of the CPMM; a CPMM number outside 0 to 13 is refused.
      int getCcd() const;

    private:
      int p_cpmmNumber;
      int p_channelNumber;
      int p_summing;
      int p_tdi;
  };
}

#endif
