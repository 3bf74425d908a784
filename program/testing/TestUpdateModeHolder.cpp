// For tests only: a library that depends on TestUpdateMode.so, so that loading it keeps that
// library in memory (see TestUpdateMode.cpp, release=fail).
class IUpdateMode;
extern "C" IUpdateMode* DllGetUpdateMode();

extern "C" void* jexTestUpdateModeHolder() { return reinterpret_cast<void*>(&DllGetUpdateMode); }
