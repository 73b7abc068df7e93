; show.asm -- prints a text
; (mxp source with CR LF line ends)

SHOW	%MACRO	TEXT
	DB	TEXT
	%ENDM
