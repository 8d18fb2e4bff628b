#ifndef ProcessMosaic_h
#define ProcessMosaic_h

#include <QString>

#include <vector>

#include "Process.h"
#include "PvlObject.h"

namespace Tavi {
  class Buffer;
  class Portal;
  class PvlGroup;

  /**
   * Places one input cube into an existing mosaic cube at a given sample,
   * line and band, line by line. Where the input meets pixels the mosaic
   * already has, the overlay decides what stays: the input on top, the
   * input beneath, the winner of a comparison of one priority band, or the
   * running average of all inputs so far (with a count band per data band).
   * Switches let saturated and Null input pixels overwrite, ask the BandBin
   * groups or the DEM shape models of input and mosaic to agree, and mark
   * the run that creates the mosaic (the input is then copied whole and the
   * mosaic's labels started afresh).
   *
   * One process places one input: set the options, open the mosaic and the
   * input, and call StartProcess with the mosaic position of the input's
   * first pixel. Everything that would not fit (bands beyond the mosaic's
   * data bands, a count band missing, an input the origin band cannot tell
   * apart) is refused before any pixel is written.
   *
   * A tracked mosaic keeps, as its last band, an origin band whose value at
   * each pixel names the input that supplied it: the index offset of the
   * mosaic's pixel type plus the input's record number in the mosaic's
   * table "InputImages" (file name and serial number, one record per input
   * in the order first placed). The viewer's tracking tool reads both, so
   * the encoding is a stored format.
   */
  class ProcessMosaic : public Process {
    public:
      enum ImageOverlay : int {
        OnTop = 0,
        Beneath = 1,
        Band = 2,
        Average = 3
      };

      ProcessMosaic();
      ~ProcessMosaic() override;

      using Process::SetInputCube;
      using Process::SetOutputCube;
      using Process::StartProcess;

      //! Opens the existing mosaic named by a program parameter for reading and writing.
      Cube *SetOutputCube(const QString &parameter) override;

      //! Places the input with its first used pixel at this 1-based mosaic position.
      virtual void StartProcess(const int &outputSample, const int &outputLine,
                                const int &outputBand);

      /**
       * The input named by a program parameter, and the part of it to use:
       * start sample, line and band, and the samples, lines and bands from
       * there (-1: to the input's end).
       */
      virtual Cube *SetInputCube(const QString &parameter, int startSample, int startLine,
                                 int startBand, int samples, int lines, int bands);
      virtual Cube *SetInputCube(const QString &fileName, const CubeAttributeInput &attribute,
                                 int startSample, int startLine, int startBand, int samples,
                                 int lines, int bands);

      void SetBandBinMatch(bool match);
      void SetBandKeyword(QString name, QString value);
      void SetBandNumber(int band);
      void SetBandUseMaxValue(bool useMax);
      void SetCreateFlag(bool create);
      void SetHighSaturationFlag(bool flag);
      void SetImageOverlay(ImageOverlay overlay);
      void SetLowSaturationFlag(bool flag);
      void SetMatchDEM(bool match);
      void SetNullFlag(bool flag);
      void SetTrackFlag(bool track);

      bool GetHighSaturationFlag() const;
      ImageOverlay GetImageOverlay() const;
      bool GetLowSaturationFlag() const;
      bool GetNullFlag() const;
      bool GetTrackFlag() const;
      //! The mosaic position of the last placement, after clipping.
      int GetInputStartSampleInMosaic() const;
      int GetInputStartLineInMosaic() const;
      int GetInputStartBandInMosaic() const;

      //! One ImageLocation group (File, StartSample, StartLine) per placement tried.
      PvlObject imagePositions() const;

      static QString OverlayToString(ImageOverlay overlay);
      static ImageOverlay StringToOverlay(QString text);

      //! The name of the table of inputs behind a tracked mosaic's origin band.
      static const char *TRACKING_TABLE_NAME;

    protected:
      //! Opens an existing mosaic file as the process's one output.
      Cube *openMosaic(const QString &fileName);

      //! The averaging rule at pixel i; true when it changed the mosaic or the count.
      bool ProcessAveragePriority(int i, const Portal &input, Portal &mosaic, Portal &count) const;
      //! The whole placement under the Band overlay, without an origin band.
      void BandPriorityWithNoTracking(int inputStartSample, int inputStartLine,
                                      int inputStartBand, int samples, int lines, int bands,
                                      int inputPriorityBand, int mosaicPriorityBand);
      //! Sets every count band of the whole mosaic to 0.
      void ResetCountBands();

      //! The Band overlay's origins with tracking; see bandComparisonCodes.
      std::vector<unsigned char> BandComparison(int inputStartSample, int inputStartLine,
                                                int inputStartBand, int samples, int lines,
                                                int bands, int inputPriorityBand,
                                                int mosaicPriorityBand, int index);

      //! Whether the mosaic's label names a table of tracked inputs.
      bool GetTrackStatus() const;
      //! Turns the index offset into this input's origin value and keeps the table of inputs.
      void SetMosaicOrigin(int &index);
      //! Sets every pixel of the origin band (the last band) to Null.
      void ResetOriginBand();
      //! The origin value of the first record, by the mosaic's pixel type.
      int GetIndexOffsetByPixelType() const;
      //! The stored form of Null in the origin band, by the mosaic's pixel type.
      int GetOriginDefaultByPixelType() const;
      //! The 1-based priority band of the input (true) or of the mosaic (false).
      int GetBandIndex(bool input) const;
      //! Checks the input's BandBin group against the mosaic's and fills its "NA" entries.
      void MatchBandBinGroup(int inputStartBand, int &bands);
      void AddBandBinGroup(int inputStartBand);
      void AddDefaultBandBinGroup();
      void MatchDEMShapeModel();

      /**
       * Tells the next create run that the origin band holds Null at every
       * pixel already (the map mosaic has just filled its new file), so that
       * starting the table need not write the band again. The first
       * placement forgets it.
       */
      void originBandIsNull();

      /**
       * Places the input held once more, a whole turn further round the
       * mosaic. Under the create switch the mosaic's labels and count bands
       * were started by the first placement of this input; this one finds
       * them as that placement left them.
       */
      void StartNextTurn(int outputSample, int outputLine, int outputBand);

    private:
      //! The extent of the input used and where it lands in the mosaic.
      struct Placement {
        int inputSample, inputLine, inputBand;
        int samples, lines, bands;
      };

      void keepInputExtent(int startSample, int startLine, int startBand, int samples,
                           int lines, int bands);
      //! Refuses an input with fewer bands than were asked for.
      Cube *checkedInput(Cube *cube) const;
      Cube &input() const;
      Cube &mosaic() const;
      Placement clippedPlacement(int outputSample, int outputLine, int outputBand);
      void addImagePosition();
      void refuseTracking(bool mosaicIsTracked) const;
      void matchLabels(const Placement &placement, int &bands);
      //! The mosaic bands that hold input data, as the overlay lays the bands out.
      int dataBands() const;
      void refuseBandsBeyondData(const Placement &placement) const;
      /**
       * The copy loop. codes holds, with tracking under the Band overlay,
       * BandComparison's verdict per pixel of the input's area, lines after
       * one another.
       */
      void copyLines(const Placement &placement, int index,
                     const std::vector<unsigned char> &codes);
      //! The overlay's rule over one line; true when a count value changed.
      bool placeLine(const Portal &input, Portal &mosaic, Portal &count) const;
      /**
       * The overlay's rule over one line of a tracked mosaic: replaced[i]
       * tells whether the input took pixel i (and so its origin); the number
       * taken is returned. codes points at the line's verdicts under Band.
       */
      int placeTrackedLine(const Portal &input, Portal &mosaic,
                           std::vector<unsigned char> &replaced,
                           const unsigned char *codes) const;
      //! Refuses an input whose origin value the origin band could not hold.
      void refuseUntellableOrigin(int index, int records) const;
      //! A special input value that the switches let overwrite the mosaic.
      bool flaggedSpecial(double value) const;
      bool priorityWins(double inputValue, double mosaicValue) const;

      bool m_track;
      bool m_create;
      int m_bandPriorityBandNumber;
      QString m_bandPriorityKeyName;
      QString m_bandPriorityKeyValue;
      bool m_bandPriorityUseMaxValue;
      int m_inputStartSample;
      int m_inputStartLine;
      int m_inputStartBand;
      int m_inputSamples;
      int m_inputLines;
      int m_inputBands;
      int m_outputStartSample;
      int m_outputStartLine;
      int m_outputStartBand;
      int m_bandBound;
      bool m_bandBinMatch;
      bool m_matchDEM;
      ImageOverlay m_imageOverlay;
      PvlObject m_imagePositions;
      bool m_highSaturationFlag;
      bool m_lowSaturationFlag;
      bool m_nullFlag;
      bool m_originBandIsNull;
      bool m_nextTurn;
  };
}

#endif
