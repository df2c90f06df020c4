// Compiled, never run, with one layer's include path and the header the
// probe names forced in front: it must be found exactly when the header is
// that layer's own or one of the layers' below it.
