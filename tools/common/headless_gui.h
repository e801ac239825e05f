#pragma once

// Before the QGuiApplication of a tool that draws but never shows a window: the offscreen
// platform unless the caller chose one, and a private runtime folder when there is none,
// so that Qt neither needs a display nor warns about the folder.
void UseOffscreenUnlessChosen();
