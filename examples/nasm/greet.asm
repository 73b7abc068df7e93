; greet.asm -- a DOS .COM program in nasm syntax with mxp macros.
; make builds greet.com (mxp TARGET=NASM, then nasm); make run runs it
; under DOSBox.

	%INCLUDE <dos.inc>

	%IFNDEF	LANGUAGE
LANGUAGE	EQU	2		; 1 English, 2 French, other: Latin
	%ENDIF
	%IFNDEF	COUNT
COUNT	EQU	3			; lines to count, 1 to 9
	%ENDIF

	org	100h

start:
	PRINT	'Hello from mxp and nasm'
	%FOR	N = 1 TO COUNT
	PRINT	<'Line ', '0' + N>
	%ENDFOR
	%SWITCH	LANGUAGE
	%CASE	1
	PRINT	'Good day'
	%CASE	2
	PRINT	'Bonjour'
	%DEFAULT
	PRINT	'Salve'
	%ENDSW
	%IF	COUNT GT 5
	PRINT	'That was a long count'
	%ELSE
	PRINT	'That was a short count'
	%ENDIF
	EXIT	0

	END
