#pragma once
// Start-up of the dialog framework for the program, before anything is shown. False when the
// framework cannot be initialised; the program then ends with exit code 1.
bool initializeGuiFramework();
