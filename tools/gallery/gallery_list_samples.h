#pragma once

#include "gallery_samples.h"

// The list dialogs: plain rows, a record set, a record's details and an object.
QList<TGallerySample> ListSamples();
