; plain assembly
START:	MOV	AX,1
	MOV	BX, %MACRO
