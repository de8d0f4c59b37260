// Code of DICTKIT.
