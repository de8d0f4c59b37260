// Code of Quorvue.
