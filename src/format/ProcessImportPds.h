#ifndef ProcessImportPds_h
#define ProcessImportPds_h

#include <vector>

#include <QString>

#include "ProcessImport.h"
#include "Pvl.h"
#include "Table.h"

namespace Tavi {
  class PvlTranslationManager;

  /**
   * Imports a PDS3 product (an image, a qube, a spectral qube or one of the
   * four M3 files, raw or JPEG 2000, with an attached or detached label) or
   * an old-format cube into a cube. The label is read once; every value the
   * import needs is asked of a translation table by name, so the keyword
   * spellings of the missions live in the tables under
   * "$base/translations/" and not here. The pixels are the raw driver's.
   */
  class ProcessImportPds : public ProcessImport {
    public:
      //! The product kinds a caller accepts, tried in this order.
      enum PdsFileType {
        Image = 1,
        Qube = 2,
        SpectralQube = 4,
        L0 = 8,
        Rdn = 16,
        Loc = 32,
        Obs = 64,
        All = 127
      };

      ProcessImportPds();
      ~ProcessImportPds() override;

      void SetPdsFile(const QString &labelFileName, const QString &dataFileName, Pvl &callerLabel,
                      PdsFileType acceptedKinds = All);
      void SetPdsFile(const Pvl &callerLabel, const QString &dataFileName,
                      PdsFileType acceptedKinds = All);

      bool IsTavi2() const;
      void OmitOriginalLabel();

      void TranslatePdsLabels(Pvl &outLabel);
      void TranslatePdsArchive(Pvl &outLabel);
      void TranslatePdsBandBin(Pvl &outLabel);
      void TranslateTavi2Labels(Pvl &outLabel);
      void TranslateTavi2BandBin(Pvl &outLabel);
      void TranslateTavi2Instrument(Pvl &outLabel);

      //! Puts the product's map projection into outLabel and the output cube as a Mapping group.
      void TranslatePdsProjection(Pvl &outLabel);

      //! Imports a table of the product; it reaches the cube with StartProcess.
      Table &ImportTable(QString tableObjectName);

      using ProcessImport::SetOutputCube;
      //! The pixels, then the imported tables.
      void StartProcess() override;
      //! The pixels only, handed to the function.
      void StartProcess(void funct(Buffer &out)) override;
      void EndProcess() override;
      void Finalize() override;

    protected:
      enum EncodingKind {
        NoEncoding = 0,
        Jp2Encoding = 1
      };

      enum SourceKind {
        NoSource = 0,
        PdsSource = 1,
        Tavi2Source = 2
      };

      void ProcessLabel(const QString &dataFileName, PdsFileType acceptedKinds);
      void IdentifySource(Pvl &label);

      void ProcessPdsImageLabel(const QString &dataFileName);
      void ProcessPdsQubeLabel(const QString &dataFileName, const QString &tableFileName);
      void ProcessPdsM3Label(const QString &dataFileName, PdsFileType kind);
      void ProcessPixelBitandType(PvlTranslationManager &manager);
      void ProcessSpecialPixels(PvlTranslationManager &manager, const bool &forQube);
      void ProcessDataFilePointer(PvlTranslationManager &manager, const bool &fileAlreadySet);

      void ExtractPdsProjection(PvlTranslationManager &manager);
      void GetProjectionOffsetMults(double &xOff, double &yOff, double &xMult, double &yMult);

      //! The label file too, when it is not the data file.
      QStringList inputFileNames() const override;

    private:
      int labelInteger(PvlTranslationManager &manager, const QString &output, int index = 0) const;
      double labelScale(PvlTranslationManager &manager, const QString &output, int index = 0) const;
      QString translationFile(const QString &name) const;
      void processEncoding(PvlTranslationManager &probe, const QString &dataFileName);
      void dispatch(PvlTranslationManager &probe, const QString &dataFileName,
                    PdsFileType acceptedKinds);
      bool isVaxQube() const;
      void readImageLayout(PvlTranslationManager &manager, const QString &dataFileName,
                           bool prefixIsHeader);
      void setInputFromLabel(PvlTranslationManager &manager, const QString &dataFileName);
      void applyTable(const QString &tablePath, Pvl &outLabel);
      void readLongitudes(PvlTranslationManager &manager);
      PvlGroup mappingGroup() const;
      void fixCenterLongitudes(Pvl &outLabel) const;

      Pvl m_pdsLabel;
      QString m_labelFile;
      QString m_transDir;
      EncodingKind m_encoding;
      QString m_jp2File;

      QString m_projection;
      QString m_targetName;
      double m_equatorialRadius;
      double m_polarRadius;
      QString m_longitudeDirection;
      int m_longitudeDomain;
      QString m_latitudeType;
      double m_minimumLatitude;
      double m_maximumLatitude;
      double m_minimumLongitude;
      double m_maximumLongitude;
      double m_pixelResolution;
      double m_scaleFactor;
      double m_rotation;
      double m_sampleProjectionOffset;
      double m_lineProjectionOffset;
      double m_upperLeftX;
      double m_upperLeftY;

      bool m_keepOriginalLabel;
      std::vector<Table> m_tables;
      SourceKind m_source;
  };
}

#endif
