#pragma once

#include <QString>

// Where a dialog asking for a picture file starts: the user's pictures folder where there is
// one, else the home folder (a folder that does not exist would be taken for a file name).
QString AsPicturesFolder();
