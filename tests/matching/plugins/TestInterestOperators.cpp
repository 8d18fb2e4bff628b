// The test operators' creating routines, as their registry names them.

#include "TestInterestOperators.h"

extern "C" Tavi::InterestOperator *VarianceOperatorPlugin(Tavi::Pvl &definition) {
  return new Tavi::Testing::VarianceOperator(definition);
}

extern "C" Tavi::InterestOperator *MeanOperatorPlugin(Tavi::Pvl &definition) {
  return new Tavi::Testing::MeanOperator(definition);
}
