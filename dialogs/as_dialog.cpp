#include "dialogs/as_dialog.h"
#include "dialogs/as_record_forms.h"
#include "dialogs/as_rectangle.h"
