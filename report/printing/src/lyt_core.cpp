// Code of LYT.
