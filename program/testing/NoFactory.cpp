// For tests only: a library that loads but exports no factory.
extern "C" int jexTestLibraryWithoutFactory() { return 0; }
