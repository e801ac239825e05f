# Tests of the dialog toolkit (menu).
