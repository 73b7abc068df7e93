; a NASM source with none of mxp's statements: %define, %assign and %rep
; are nasm's alone. A comment may name %INCLUDE or %IF, an operand %MACRO,
; and a directive may only begin like one of mxp's (%ifidn, %includes).
%define WIDTH 80
%assign ROWS 25
%rep 2
	db	'%IF', WIDTH
%endrep
	mov	ax, %MACRO
%ifidn
%includes
