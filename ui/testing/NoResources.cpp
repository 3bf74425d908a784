// A library that loads but has no resource export.
extern "C" __attribute__((visibility("default"))) int JexSomethingElse() { return 0; }
