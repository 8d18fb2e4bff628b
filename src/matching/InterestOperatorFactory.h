#ifndef InterestOperatorFactory_h
#define InterestOperatorFactory_h

namespace Tavi {
  class InterestOperator;
  class Pvl;

  /**
   * Makes the interest operator a definition's "Operator" group names,
   * through the routine the registry "InterestOperator.plugin" gives for
   * that name. The registry and its libraries are looked for as every
   * plug-in family's are (Plugin): the installation's lib folder, the
   * current folder first only when the preferences allow it.
   */
  class InterestOperatorFactory {
    public:
      //! A new operator, owned by the caller.
      static InterestOperator *Create(Pvl &definition);

    private:
      InterestOperatorFactory() = delete;
  };
}

#endif
