; hello.asm -- greets the world a few times under MS-DOS.
; Run it through mxp, then assemble hello.mxp into a .COM program.

TIMES	EQU	3		; how many greetings

; PRINT text: writes the text and a line end on the console.
PRINT	%MACRO	TEXT
	%LOCAL	MSG, SKIP
	JMP	SHORT SKIP
MSG	DB	TEXT,13,10,'$'
SKIP:	MOV	DX,OFFSET MSG
	MOV	AH,09H		; DOS: write string
	INT	21H
	%ENDM

CODE	SEGMENT
	ASSUME	CS:CODE,DS:CODE
	ORG	100H
START:
	%REPT	TIMES
	PRINT	'Hello, world!'
	%ENDREPT
	MOV	AX,4C00H	; DOS: exit with status 0
	INT	21H
CODE	ENDS
	END	START
