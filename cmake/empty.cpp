// Stands in for a module that has no source of its own yet.
