/*
 * Turns a normalised residual into a weight by one of four formulas, chosen by the stored model
 * and scaled by the stored tweaking constant. The setters keep the two together: choosing a model
 * alone also resets the constant to that model's default. weightScaler dispatches to the formulas,
 * and sqrtWeightScaler builds on it. The rest names models, reports cutoffs and quantiles, and
 * streams the pair in a fixed order.
 */
#include "MaximumLikelihoodWFunctions.h"

#include <cmath>

#include <QDataStream>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  namespace {
    // The scaled residual at which the sine in huberModified reaches 1 and the formula changes
    // branch.
    constexpr double HalfPi = 1.5707963267948966;
  }

  MaximumLikelihoodWFunctions::MaximumLikelihoodWFunctions() {
    setModel(Huber);
  }


  MaximumLikelihoodWFunctions::MaximumLikelihoodWFunctions(Model modelSelection) {
    setModel(modelSelection);
  }


  MaximumLikelihoodWFunctions::MaximumLikelihoodWFunctions(Model modelSelection,
                                                           double tweakingConstant)
      : m_model(modelSelection), m_tweakingConstant(0.0) {
    // The model is already set by the initialiser; a refused constant throws out of the
    // constructor, so no object is left holding the 0.0.
    setTweakingConstant(tweakingConstant);
  }


  void MaximumLikelihoodWFunctions::setModel(Model modelSelection) {
    m_model = modelSelection;
    // A constant set earlier is lost here, so a custom one has to be given after the model or
    // through the two-argument form.
    setTweakingConstantDefault();
  }


  void MaximumLikelihoodWFunctions::setModel(Model modelSelection, double tweakingConstant) {
    m_model = modelSelection;
    setTweakingConstant(tweakingConstant);
  }


  void MaximumLikelihoodWFunctions::setTweakingConstantDefault() {
    switch (m_model) {
      case Huber:
        m_tweakingConstant = 1.345;
        break;
      case HuberModified:
        m_tweakingConstant = 1.2107;
        break;
      case Welsch:
        m_tweakingConstant = 2.9846;
        break;
      default:
        // Chen takes this branch, as does a model value outside the four that came from a stream.
        m_tweakingConstant = 1.0;
        break;
    }
  }


  void MaximumLikelihoodWFunctions::setTweakingConstant(double tweakingConstant) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with 0 and
    // negatives. The throw comes before the assignment, so the former constant survives.
    if (!(tweakingConstant > 0.0)) {
      throw IException(IException::ProgrammerError,
                       "Maximum likelihood estimation tweaking constants must be > 0.0",
                       TAVI_FILEINFO);
    }
    m_tweakingConstant = tweakingConstant;
  }


  MaximumLikelihoodWFunctions::Model MaximumLikelihoodWFunctions::model() const {
    return m_model;
  }


  double MaximumLikelihoodWFunctions::tweakingConstant() const {
    return m_tweakingConstant;
  }


  double MaximumLikelihoodWFunctions::weightScaler(double residualZScore) const {
    switch (m_model) {
      case Huber:
        return huber(residualZScore);
      case HuberModified:
        return huberModified(residualZScore);
      case Welsch:
        return welsch(residualZScore);
      case Chen:
        return chen(residualZScore);
      default:
        return 1.0;
    }
  }


  double MaximumLikelihoodWFunctions::sqrtWeightScaler(double residualZScore) const {
    const double weight = weightScaler(residualZScore);
    // The test also turns a NaN weight into 0, since NaN > 0.0 is false.
    return weight > 0.0 ? std::sqrt(weight) : 0.0;
  }


  double MaximumLikelihoodWFunctions::huber(double residualZScore) const {
    const double size = std::fabs(residualZScore);
    // The weight is 1 up to k and then falls as k / |r|, meeting at 1 where |r| equals k. With k =
    // 1.345, a residual of 2.69 weighs 0.5. The division cannot meet a zero size, because k is
    // greater than 0 when set through the setters.
    return size < m_tweakingConstant ? 1.0 : m_tweakingConstant / size;
  }


  // At a residual of 0 the sine form is 0/0; its limit there is 1.
  double MaximumLikelihoodWFunctions::huberModified(double residualZScore) const {
    const double size = std::fabs(residualZScore);
    // The two branches join without a step: at |r| / k = pi/2 the sine is 1 and both give k / |r|,
    // about 0.637. At r = k the sine branch gives sin(1), about 0.841.
    if (size / m_tweakingConstant < HalfPi) {
      if (residualZScore == 0.0) {
        return 1.0;
      }
      // Sine and divisor change sign together, so the signed residual gives the same weight as its
      // size.
      return m_tweakingConstant * std::sin(residualZScore / m_tweakingConstant) / residualZScore;
    }
    return m_tweakingConstant / size;
  }


  double MaximumLikelihoodWFunctions::welsch(double residualZScore) const {
    const double scaled = residualZScore / m_tweakingConstant;
    // A smooth fall from 1 at zero: a residual equal to k weighs exp(-1), about 0.368.
    return std::exp(-scaled * scaled);
  }


  double MaximumLikelihoodWFunctions::chen(double residualZScore) const {
    if (std::fabs(residualZScore) <= m_tweakingConstant) {
      const double difference =
          m_tweakingConstant * m_tweakingConstant - residualZScore * residualZScore;
      // This weight is not scaled to a peak of 1: with k = 1 it is 6 at a residual of 0 and 6 *
      // 0.75 * 0.75 = 3.375 at 0.5. It reaches 0 at |r| = k, so it meets the branch below without
      // a step.
      return 6.0 * difference * difference;
    }
    return 0.0;
  }


  double MaximumLikelihoodWFunctions::tweakingConstantQuantile() const {
    switch (m_model) {
      case HuberModified:
        return 0.4;
      case Welsch:
        return 0.7;
      case Chen:
        return 0.98;
      default:
        // Huber uses the median, and so does a model outside the four; unlike
        // weightedResidualCutoff, this does not throw.
        return 0.5;
    }
  }


  QString MaximumLikelihoodWFunctions::weightedResidualCutoff() const {
    switch (m_model) {
      case Huber:
      case HuberModified:
        return "N/A";
      case Welsch:
        // For the default constant this is 1.5 * 2.9846 = 4.4769. The Welsch weight there is
        // exp(-2.25), about 0.105.
        return toString(1.5 * m_tweakingConstant, 14);
      case Chen:
        return toString(m_tweakingConstant, 14);
      default:
        throw IException(IException::ProgrammerError, "Estimation model has not been set.",
                         TAVI_FILEINFO);
    }
  }


  MaximumLikelihoodWFunctions::Model MaximumLikelihoodWFunctions::stringToModel(
      QString modelName) {
    // Case is ignored, so "welsch" and "Welsch" name the same model.
    const QString upper = modelName.toUpper();
    if (upper == "HUBER") {
      return Huber;
    }
    // The form without the underscore is what modelToString writes, so its names read back to the
    // same model.
    if (upper == "HUBER_MODIFIED" || upper == "HUBERMODIFIED") {
      return HuberModified;
    }
    if (upper == "WELSCH") {
      return Welsch;
    }
    if (upper == "CHEN") {
      return Chen;
    }
    throw IException(IException::ProgrammerError,
                     "Unknown maximum likelihood model name " + modelName + ".", TAVI_FILEINFO);
  }


  QString MaximumLikelihoodWFunctions::modelToString(Model model) {
    switch (model) {
      case Huber:
        return "Huber";
      case HuberModified:
        return "HuberModified";
      case Welsch:
        return "Welsch";
      case Chen:
        return "Chen";
      default:
        throw IException(IException::ProgrammerError,
                         "Unknown estimation model enum [" + toString(int(model)) + "].",
                         TAVI_FILEINFO);
    }
  }


  QDataStream &MaximumLikelihoodWFunctions::write(QDataStream &stream) const {
    // The model goes through the Model operator below as a qint32. read must take the two in this
    // same order, and a change to either breaks data already written.
    stream << m_model << m_tweakingConstant;
    return stream;
  }


  QDataStream &MaximumLikelihoodWFunctions::read(QDataStream &stream) {
    stream >> m_model >> m_tweakingConstant;
    return stream;
  }


  QDataStream &operator<<(QDataStream &stream, const MaximumLikelihoodWFunctions::Model &model) {
    stream << qint32(model);
    return stream;
  }


  QDataStream &operator>>(QDataStream &stream, MaximumLikelihoodWFunctions::Model &model) {
    qint32 code = 0;
    stream >> code;
    // The cast keeps a code outside the four; such a model then weighs 1 in weightScaler, while
    // modelToString throws for it.
    model = MaximumLikelihoodWFunctions::Model(code);
    return stream;
  }


  QDataStream &operator<<(QDataStream &stream, const MaximumLikelihoodWFunctions &function) {
    return function.write(stream);
  }


  QDataStream &operator>>(QDataStream &stream, MaximumLikelihoodWFunctions &function) {
    return function.read(stream);
  }
}
