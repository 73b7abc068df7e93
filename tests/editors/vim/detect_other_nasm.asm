; a NASM source: its macros are not defined with a label
%macro print 1
	db %1
%endmacro
	%include "x.inc"
