// Code of TPL.
