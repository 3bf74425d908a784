#pragma once
// The logger of a library that the program loads at run time. Each such library carries its own
// copy of the logger module, so it makes and registers its own instance, which goes when the
// library is unloaded.

// Makes and registers this library's logger on the first call; later calls keep that one. May
// throw, as createLogger does.
void createModuleLogger();
