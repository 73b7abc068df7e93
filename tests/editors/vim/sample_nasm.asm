; Vim syntax sample in nasm syntax, read as Vim reads it: asmsyntax=nasm
; The names are nasm's; labels, statements, numbers, strings and comments
; stay mxp's.
        %INCLUDE <dos.inc>
;       ^^^^^^^^ mxpDirInclude
;                ^^^^^^^^^ mxpIncludeName
%define WIDTH   80
; <------- mxpDirPass
;               ^^ mxpDecimal
        %assign ROWS    25
;       ^^^^^^^ mxpDirPass
start:  mov     ax, 4C00h
; <----- mxpLabel
;       ^^^ mxpName>nasmStdInstruction
;               ^^ mxpName>nasmGen16Register
;                   ^^^^^ mxpHex
        int     21h             ; mov ax, 1 in a comment
;       ^^^ mxpName>nasmStdInstruction
;               ^^^ mxpHex
;                                 ^^^ mxpComment
msg:    db      'mov', 13, 10, '$'
; <--- mxpLabel
;       ^^ mxpName>nasmStorage
;               ^^^^^ mxpString
;                      ^^ mxpDecimal
; an instruction in column 1 is a label
mov     ax, 1
; <--- mxpLabel
;       ^^ mxpName>nasmGen16Register
PRINT   %MACRO  TEXT
; <----- mxpMacroName
;       ^^^^^^ mxpDirMacro
;               ^^^^ mxpParam
        %LOCAL  SKIP
;       ^^^^^^ mxpDirMacro
        jmp     SKIP
;       ^^^ mxpName>nasmStdInstruction
        and     al, 0Fh
;       ^^^ mxpName>nasmStdInstruction
;               ^^ mxpName>nasmGen08Register
        %ENDM
;       ^^^^^ mxpDirMacro
; a word operator of mxp's expressions is an operator there
        %IF     WIDTH GT 40 AND ROWS
;       ^^^ mxpDirCond
;                           ^^^ mxpOperator
        %error  "too wide"
;       ^^^^^^ mxpTargetDirective
;               ^^^^^^^^^^ mxpTargetDiag
        %ENDIF
;       ^^^^^^ mxpDirCond
;             ^ mxpCR concealed
        PRINT   <'Line ', '0' + 1>, dx
;               ^ mxpBracket
;                                   ^^ mxpName>nasmGen16Register
