// Compiled only to give a shared precompiled header a target of its own.
