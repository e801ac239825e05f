# Tests of the dialog toolkit (host).
