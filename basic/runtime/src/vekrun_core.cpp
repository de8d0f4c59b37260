// Code of VEKRUN11.
