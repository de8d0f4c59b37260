// Code of VEKCOM11.
