"""End-to-end cases, one module per subsystem."""
