#ifndef MaximumLikelihoodWFunctions_h
#define MaximumLikelihoodWFunctions_h

#include <QString>

class QDataStream;

namespace Tavi {
  /**
   * One weight function of a robust, maximum-likelihood estimation: a model
   * and its tweaking constant k, evaluated at an observation's normalised
   * residual so that large residuals weigh less than under plain least
   * squares. The bundle adjustment runs up to three of them as successive
   * tiers of one solve and re-estimates k from the residuals after every
   * iteration.
   */
  class MaximumLikelihoodWFunctions {
    public:
      //! Stored and streamed by these values; a stream may carry any other, which is kept.
      enum Model : int {
        Huber = 0,
        HuberModified = 1,
        Welsch = 2,
        Chen = 3
      };

      MaximumLikelihoodWFunctions();
      explicit MaximumLikelihoodWFunctions(Model modelSelection);
      MaximumLikelihoodWFunctions(Model modelSelection, double tweakingConstant);

      //! The model with its default tweaking constant.
      void setModel(Model modelSelection);
      //! The model, then the constant; the model stays changed when the constant is refused.
      void setModel(Model modelSelection, double tweakingConstant);
      void setTweakingConstantDefault();
      //! A programmer error unless the constant is greater than 0.
      void setTweakingConstant(double tweakingConstant);

      Model model() const;
      double tweakingConstant() const;

      //! The weight at a residual; 1 for a model outside the four.
      double weightScaler(double residualZScore) const;
      //! The square root of the weight, or 0 when the weight is not positive.
      double sqrtWeightScaler(double residualZScore) const;

      double huber(double residualZScore) const;
      double huberModified(double residualZScore) const;
      double welsch(double residualZScore) const;
      double chen(double residualZScore) const;

      //! The quantile of the residuals at which the constant is re-estimated.
      double tweakingConstantQuantile() const;
      //! The residual beyond which the weight is 0, as the report prints it, or "N/A".
      QString weightedResidualCutoff() const;

      static Model stringToModel(QString modelName);
      static QString modelToString(Model model);

      QDataStream &write(QDataStream &stream) const;
      QDataStream &read(QDataStream &stream);

    private:
      Model m_model;
      double m_tweakingConstant;
  };

  //! A model alone, as a signed 32-bit integer.
  QDataStream &operator<<(QDataStream &stream, const MaximumLikelihoodWFunctions::Model &model);
  QDataStream &operator>>(QDataStream &stream, MaximumLikelihoodWFunctions::Model &model);
  //! The model as a signed 32-bit integer, then the constant as a 64-bit double.
  QDataStream &operator<<(QDataStream &stream, const MaximumLikelihoodWFunctions &function);
  QDataStream &operator>>(QDataStream &stream, MaximumLikelihoodWFunctions &function);
}

#endif
