#pragma once

#include "gallery_samples.h"

// The colour picker, and the drawing board with a signature drawn on it.
QList<TGallerySample> PickersSamples();
