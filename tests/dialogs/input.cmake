# Tests of the dialog toolkit (input).
