// Compiled only to make the precompiled header every GoogleTest program reuses.
