#ifndef ProcessExportPds_h
#define ProcessExportPds_h

#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "ProcessExport.h"

namespace Tavi {
  class Pvl;
  class PvlObject;
  class PvlFormatPds;
  class Table;

  /**
   * Exports the first input cube as a PDS3 product: the raw export driver
   * writes the pixels, this class the label around them and the tables that
   * follow them.
   *
   * A program makes all settings first, then builds the label with
   * StandardPdsLabel (and may change it), exports its tables, and writes the
   * label with OutputLabel (attached, on the product's stream, before
   * StartProcess on the same stream) or OutputDetachedLabel. The counts and
   * pointers that depend on the label's own length are filled in when the
   * label is written, so the pointers of attached tables stay right however
   * the program changed the label after exporting them.
   */
  class ProcessExportPds : public ProcessExport {
    public:
      enum PdsExportType : int {
        Stream,
        Fixed
      };

      enum PdsResolution : int {
        Meter,
        Kilometer
      };

      enum PdsFileType : int {
        Image,
        Qube,
        SpectralQube,
        JP2Image
      };

      ProcessExportPds();
      ~ProcessExportPds() override;

      using ProcessExport::StartProcess;
      //! Writes the image data, then in attached output the rows of the exported tables.
      void StartProcess(std::ofstream &fout) override;

      //! Creates the label and its formatter, then builds it; the label lives as long as the driver.
      virtual Pvl &StandardPdsLabel(PdsFileType type);
      virtual void CreateImageLabel();

      void SetExportType(PdsExportType recordFormat) { m_exportType = recordFormat; }
      void SetPdsResolution(PdsResolution resolutionUnits) { m_exportResolution = resolutionUnits; }
      void SetDetached(QString detachedLabelFile);
      void SetAttached();
      bool Detached() const { return m_detachedLabel; }
      bool Attached() const { return !m_detachedLabel; }

      // Whether the optional keywords of the IMAGE object are kept or written.
      void ForceBands(bool force) { m_forceBands = force; }
      void ForceBandName(bool force) { m_forceBandName = force; }
      void ForceCenterFilterWavelength(bool force) { m_forceCenterFilterWavelength = force; }
      void ForceBandwidth(bool force) { m_forceBandwidth = force; }
      void ForceBandStorageType(bool force) { m_forceBandStorageType = force; }
      void ForceOffset(bool force) { m_forceOffset = force; }
      void ForceScalingFactor(bool force) { m_forceScalingFactor = force; }
      void ForceSampleBits(bool force) { m_forceSampleBits = force; }
      void ForceSampleBitMask(bool force) { m_forceSampleBitMask = force; }
      void ForceSampleType(bool force) { m_forceSampleType = force; }
      void ForceCoreNull(bool force) { m_forceCoreNull = force; }
      void ForceCoreLrs(bool force) { m_forceCoreLrs = force; }
      void ForceCoreLis(bool force) { m_forceCoreLis = force; }
      void ForceCoreHrs(bool force) { m_forceCoreHrs = force; }
      void ForceCoreHis(bool force) { m_forceCoreHis = force; }

      //! Bytes of the label as it would be written now.
      int LabelSize();
      //! Fills in the counts and pointers, writes the label and pads it.
      void OutputLabel(std::ofstream &os);
      void OutputDetachedLabel();

      //! Converts a cube table into a PDS table of the product; the file name only when detached.
      void ExportTable(Table table, QString detachedTableFile = "");

      int LineBytes() const;
      QString ProjectionName(Pvl &inputLabel);

      // The label builders, each on the label it is given.
      void StreamImageRoot(Pvl &mainPvl);
      void FixedImageRoot(Pvl &mainPvl);
      void StandardImageImage(Pvl &mainPvl);
      void StreamJP2ImageRoot(Pvl &mainPvl);
      void FixedJP2ImageRoot(Pvl &mainPvl);
      void StandardJP2Image(Pvl &mainPvl);
      void StandardAllMapping(Pvl &outputPvl);
      // Put the map projection object into the QUBE object of the driver's label.
      void CreateQubeLabel();
      void CreateSpectralQubeLabel();

    protected:
      std::unique_ptr<PvlFormatPds> m_formatter;
      std::unique_ptr<Pvl> m_label;
      PdsExportType m_exportType;
      PdsResolution m_exportResolution;

      bool m_forceBands;
      bool m_forceBandName;
      bool m_forceCenterFilterWavelength;
      bool m_forceBandwidth;
      bool m_forceBandStorageType;
      bool m_forceOffset;
      bool m_forceScalingFactor;
      bool m_forceSampleBits;
      bool m_forceSampleBitMask;
      bool m_forceSampleType;
      bool m_forceCoreNull;
      bool m_forceCoreLrs;
      bool m_forceCoreLis;
      bool m_forceCoreHrs;
      bool m_forceCoreHis;

      bool m_detachedLabel;
      QString m_detachedPdsLabelFile;
      PdsFileType m_pdsFileType;

      //! Rows of every exported table, attached or detached, in the order of export.
      std::vector<int> m_tableRecords;

      //! An attached table: its pointer keyword, its row count and its converted rows.
      struct AttachedTable {
        QString pointer;
        int records;
        std::vector<char> rows;
      };
      std::vector<AttachedTable> m_attachedTables;

    private:
      //! The label StandardPdsLabel built; the operation that needs it fails without one.
      Pvl &builtLabel(const char *operation) const;
      //! Translates the cube label into mainPvl and returns the stored value's scale and offset.
      void translateImage(Pvl &mainPvl, const QString &translationFile, double &scale,
                          double &offset);
      void completeImageObject(Pvl &mainPvl, PvlObject &image, double scale, double offset);
      //! The detached label file's name with its first ".lbl" replaced by the suffix.
      QString detachedSibling(const QString &suffix) const;
      //! Fills in the stream counts and returns the bytes the label is padded to.
      int fillStreamLabel(int measured);
      //! Fills in the fixed-record counts and returns the bytes the label is padded to.
      int fillFixedLabel(int measured);
      /**
       * The fewest records that hold the label once fill has written the
       * numbers for that many records; the numbers may lengthen the label.
       */
      int settleLabelRecords(int measured, int recordBytes, const std::function<void(int)> &fill);
      //! Sets the attached tables' pointers for a label of that many records.
      void pointTables(int labelRecords);
      int imageRecords() const;
      int tableRecordTotal() const;
      QString byteOrderText() const;
      void writeLabel(std::ostream &os);
      void writeFile(const QString &fileName, const QString &what,
                     const std::function<void(std::ofstream &)> &write);
  };
}

#endif
