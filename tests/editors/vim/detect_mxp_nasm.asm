; a NASM source: %macro and %include are mxp's statements too, which mxp
; carries out
%macro print 1
	db %1
%endmacro
	%include "x.inc"
