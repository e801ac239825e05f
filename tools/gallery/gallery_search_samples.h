#pragma once

#include "gallery_samples.h"

// The advanced search with a few rows, and an input form whose search box refills a list.
QList<TGallerySample> SearchSamples();
