// For the loading helper's tests: a library whose factory "makeNumber" returns a new int that
// holds its argument, or null for 0.
extern "C" int* makeNumber(int value) { return value == 0 ? nullptr : new int(value); }
