#pragma once

#include "gallery_samples.h"

// The file browser over a folder of sub-folders, pictures and other files.
QList<TGallerySample> FilesSamples();
