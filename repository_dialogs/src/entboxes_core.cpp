// Code of ENTBOXES.
