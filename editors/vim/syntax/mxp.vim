" Vim syntax file
" Language:	mxp macro language: assembly sources and the expansion files
"		that mxp writes
" Filenames:	*.mxp; other sources through ftdetect/mxp.vim or a modeline
"
" A line is an optional label in column 1 followed by the statement.
" Statement keywords count only in statement position, so they are
" contained items reached through nextgroup from the label, its colon or
" the leading blanks. Every name in column 1 is a label, keywords included.
"
" The names of the assembler (instructions, registers, its directives) are
" highlighted by the assembler's own Vim syntax, taken in under mxp's: its
" items are reached only inside a name, so that they cannot take a label,
" a % statement, a string, a number or a comment from mxp. Which syntax,
" the first that is set of:
"   b:mxp_asm_syntax, g:mxp_asm_syntax	a name ("nasm", "masm", ...), or
"					"" for none
"   asmsyntax=NAME in the first five lines, as Vim reads it for assembly
"   b:asmsyntax				what Vim chose for an .asm file
"   nasm, for an expansion file written for nasm or yasm (its first line
"   is a %line marker)
"   g:asmsyntax, else asm		Vim's own default

if exists("b:current_syntax")
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

function! s:AsmSyntax() abort
  for name in ['b:mxp_asm_syntax', 'g:mxp_asm_syntax']
    if exists(name)
      return {name}
    endif
  endfor
  let head = ' ' . join(getline(1, 5), ' ') . ' '
  let named = matchstr(head, '\sasmsyntax=\zs[a-zA-Z0-9]\+\ze\s')
  if named != ''
    return named
  elseif get(b:, 'asmsyntax', '') != ''
    return b:asmsyntax
  elseif getline(1) =~# '^%line \d\+[+]\d\+ '
    return 'nasm'
  endif
  return get(g:, 'asmsyntax', 'asm')
endfunction

let s:asm = s:AsmSyntax()
if s:asm =~# '^\w\+$' && s:asm !=# 'mxp'
      \ && !empty(globpath(&runtimepath, 'syntax/' . s:asm . '.vim'))
  " Some of them set 'iskeyword' for the buffer.
  let s:iskeyword = &l:iskeyword
  execute 'syn include @mxpAsm syntax/' . s:asm . '.vim'
  unlet! b:current_syntax
  let &l:iskeyword = s:iskeyword
  unlet s:iskeyword
  " Every item of mxp's ends with its line: no syncing needed.
  syn sync clear
endif
unlet s:asm

syn case ignore
" Identifier characters: A-Z a-z 0-9 . ? _
syn iskeyword 48-57,65-90,97-122,46,63,95

" Where several items start at one column, the one defined last wins: the
" generic name comes first, then numbers, then the specific forms.

" A name is taken whole, so that digits inside it are never a number. The
" assembler's syntax highlights it where it knows it.
syn match mxpName /[a-z._?]\k*/ contains=@mxpAsm

" & joins a parameter to the text around it, unless digits follow it in
" a place where a number may start: &255 is a decimal number.
syn match mxpJoin /&/

" Numbers. A digit-led number is the longest run of hex digits; the letter
" after the run (H, O, Q) or its last digit (B, D) gives the radix, and a
" digit outside that radix makes it an error.
syn match mxpBadNumber /\d\x*/
syn match mxpDecimal   /\d\+d\=\%(\x\|[hoq]\)\@!/
syn match mxpBinary    /[01]\+b\%(\x\|[hoq]\)\@!/
syn match mxpBadNumber /\d\x*[oq]/
syn match mxpOctal     /[0-7]\+[oq]/
syn match mxpHex       /\d\x*h/
syn match mxpHex       /\$\x\+/
syn match mxpOctal     /@[0-7]\+/
syn match mxpDecimal   /\k\@<!&\d\+/
syn cluster mxpNumber contains=mxpBadNumber,mxpDecimal,mxpBinary,mxpOctal,mxpHex

syn match mxpHere /\$\x\@!/

" ^ makes the next name or character literal.
syn match mxpLiteral /\^\%([a-z._?]\k*\|\S\)/

" A label generated for a %LOCAL name.
syn match mxpLocalLabel /\k\@<!??\d\{4,5}\k\@!/

" Strings end at their own quote or at the line end: a backslash does not
" protect the quote, so an escape never takes the quote that closes its
" string. Inside a string an & joins only where it touches a run of text.
syn match mxpEscape     /\\\%(x\x\{1,2}\|[^'"]\)/ contained
syn match mxpSqEscape   /\\"/ contained
syn match mxpDqEscape   /\\'/ contained
syn match mxpStringJoin /[^ \t'"\\&]\@<=&\|&[^ \t'"\\&]\@=/ contained
syn region mxpString start=/'/ end=/'\|$/ oneline contains=mxpEscape,mxpSqEscape,mxpStringJoin
syn region mxpString start=/"/ end=/"\|$/ oneline contains=mxpEscape,mxpDqEscape,mxpStringJoin

syn cluster mxpOperands contains=mxpComment,mxpBracketArg,mxpExprArg,mxpString,@mxpNumber,mxpHere,mxpJoin,mxpLiteral,mxpLocalLabel,mxpName

" Expressions: word operators are operators only here.
syn keyword mxpOperator contained and or xor not mod shl shr high low eq ne lt le gt ge nul
syn match mxpOperator /[-+*/]/ contained
syn match mxpParen /[()]/ contained
syn cluster mxpExpr contains=mxpComment,mxpString,@mxpNumber,mxpHere,mxpOperator,mxpParen,mxpJoin,mxpLiteral,mxpLocalLabel,mxpName

" Macro arguments. <text> is one argument: pairs nest, ^ quotes the next
" character, a ; outside a string ends it unclosed. %expr stands for the
" decimal value of the expression; a directive word after % is plain text.
syn match mxpBracketLiteral /\^./ contained
syn region mxpBracketArg matchgroup=mxpBracket start=/</ end=/>\|;\@=\|$/ oneline contains=mxpString,mxpBracketLiteral,mxpBracketArg,@mxpNumber,mxpJoin,mxpLocalLabel,mxpName
syn region mxpExprArg matchgroup=mxpEvaluate start=/%\%(\%(endm\|gensym\|set\|ifeq\|macro\|switch\|else\|case\|endsw\|if\|ifdef\|local\|ifnb\|ifne\|endrept\|rept\|endif\|exitm\|include\|for\|ifb\|elseif\|ifndef\|default\|endfor\)\>\)\@!/ end=/[,;]\@=\|$/ oneline contains=@mxpExpr

syn match mxpComment /;.*/

" Statements, reached only in statement position.

" Any other word after % in statement position is no statement of mxp's:
" the line passes through, for the assembler (nasm's %define, %assign, ...).
" The words of mxp's statements, defined after it, win over it.
syn match mxpDirPass /%\a\k*/ contained

" Lines that mxp writes for nasm and yasm (TARGET=NASM or YASM): markers
" that number the next line, %line N+S path, and diagnostics as directives,
" %error or %warning with the message, whose code tells a warning (P1...)
" from an error.
syn region mxpMarkerStmt matchgroup=mxpMarker start=/%line\>/ end=/$/ contained oneline contains=mxpMarkerNumber,mxpComment
syn match mxpMarkerNumber /\d\+\%(+\d\+\)\=/ contained nextgroup=mxpMarkerPath skipwhite
syn match mxpMarkerPath /"[^"]*"\|'[^']*'\|`\%([^`\\]\|\\.\)*`\|[^ \t;\r]\%([^;\r]*[^ \t;\r]\)\=/ contained
syn region mxpTargetDiag matchgroup=mxpTargetDirective start=/%\%(error\|warning\)\>/ end=/$/ contained oneline contains=mxpTargetError,mxpTargetWarning
syn match mxpTargetError   /\%(%\a\+\s\+["'`]\=\)\@<=P[2-9]\d\{3}\ze:/ contained
syn match mxpTargetWarning /\%(%\a\+\s\+["'`]\=\)\@<=P1\d\{3}\ze:/ contained

syn region mxpMacroStmt matchgroup=mxpDirMacro start=/%macro\>/ end=/$/ contained oneline contains=mxpComment,mxpParam,mxpComma
syn match mxpParam /[a-z._?]\k*/ contained
syn match mxpComma /,/ contained

syn region mxpLocalStmt matchgroup=mxpDirMacro start=/%\%(local\|gensym\)\>/ end=/$/ contained oneline contains=mxpComment,mxpLocalName,mxpComma
syn match mxpLocalName /[a-z._?]\k*/ contained

syn region mxpEquStmt matchgroup=mxpEqu start=/\%(equ\|teq\)\>/ end=/$/ contained oneline contains=@mxpExpr
syn match mxpEnd /end\>/ contained

syn region mxpExprStmt matchgroup=mxpDirCond start=/%\%(if\|elseif\|switch\|case\)\>/ end=/$/ contained oneline contains=@mxpExpr
syn region mxpExprStmt matchgroup=mxpDirLoop start=/%rept\>/ end=/$/ contained oneline contains=@mxpExpr
syn region mxpArgStmt matchgroup=mxpDirCond start=/%\%(ifeq\|ifne\|ifb\|ifnb\)\>/ end=/$/ contained oneline contains=@mxpOperands
syn region mxpDefStmt matchgroup=mxpDirCond start=/%\%(ifdef\|ifndef\)\>/ end=/$/ contained oneline contains=mxpComment,mxpSymbolRef
syn match mxpSymbolRef /[a-z._?]\k*/ contained

" %FOR v = first TO last [BY step], %FOR v IN items, %FOR v CHARS text
syn match mxpDirLoop /%for\>/ contained nextgroup=mxpLoopVar skipwhite
syn match mxpLoopVar /[a-z._?]\k*/ contained nextgroup=mxpForRange,mxpForItems skipwhite
syn keyword mxpForKeyword contained to by
syn region mxpForRange matchgroup=mxpOperator start=/=/ end=/$/ contained oneline contains=mxpForKeyword,@mxpExpr
syn region mxpForItems matchgroup=mxpForKeyword start=/\%(in\|chars\)\>/ end=/$/ contained oneline contains=@mxpOperands

" The file name of %INCLUDE is taken as written: no escapes.
syn region mxpIncludeStmt matchgroup=mxpDirInclude start=/%include\>/ end=/$/ contained oneline contains=mxpComment,mxpIncludeName
syn match mxpIncludeName /<[^>;]*>\=\|'[^']*'\=\|"[^"]*"\=\|[^ \t;<'"]\+/ contained

syn match mxpDirMacro /%\%(endm\|exitm\)\>/ contained
syn match mxpDirLoop /%\%(endrept\|endfor\)\>/ contained
syn match mxpDirCond /%\%(else\|endif\|default\|endsw\)\>/ contained
" A directive word with no statement of its own: the line passes through.
syn match mxpDirReserved /%set\>/ contained

syn cluster mxpStatement contains=mxpDirPass,mxpMarkerStmt,mxpTargetDiag,mxpMacroStmt,mxpLocalStmt,mxpEquStmt,mxpEnd,mxpExprStmt,mxpArgStmt,mxpDefStmt,mxpDirLoop,mxpIncludeStmt,mxpDirMacro,mxpDirCond,mxpDirReserved

" The label field.
syn match mxpLabelColon /:/ contained nextgroup=@mxpStatement skipwhite
syn match mxpLabel /^[a-z._?]\k*/ nextgroup=mxpLabelColon,@mxpStatement skipwhite
syn match mxpLocalLabel /^??\d\{4,5}\k\@!/ nextgroup=mxpLabelColon,@mxpStatement skipwhite
syn match mxpMacroName /^[a-z._?]\k*\ze\s*:\=\s*%macro\>/ nextgroup=mxpLabelColon,mxpMacroStmt skipwhite
syn match mxpSymbolName /^[a-z._?]\k*\ze\%(\s*:\s*\|\s\+\)\%(equ\|teq\)\>/ nextgroup=mxpLabelColon,mxpEquStmt skipwhite
syn match mxpLead /^[ \t]\+/ nextgroup=@mxpStatement
syn match mxpLineStart /^\ze%/ nextgroup=@mxpStatement

" Lines that mxp writes: control lines for the assembler ($ in column 1,
" not scanned further) and diagnostics after the line they concern.
syn region mxpControlLine matchgroup=mxpControl start=/^\$\a*/ end=/$/ oneline contains=mxpComment
syn match mxpDiagError   /\%(^----->\s\+\S\+:\d\+\s\+\)\@<=Error\>/ contained
syn match mxpDiagWarning /\%(^----->\s\+\S\+:\d\+\s\+\)\@<=Warning\>/ contained
syn match mxpDiagnostic /^----->.*/ contains=mxpDiagError,mxpDiagWarning
" nasm's listing controls around an expansion.
syn match mxpListControl /^\[list [-+]\]/

" Lines that mxp adds end with CR LF, also in a file whose other lines end
" with LF alone, which Vim reads with the CR in the line: the CR is hidden
" (ftplugin/mxp.vim sets 'conceallevel'), and the file is written back as
" it was read.
if has("conceal")
  syn match mxpCR /\r$/ containedin=ALL conceal
else
  syn match mxpCR /\r$/ containedin=ALL
endif

hi def link mxpComment      Comment
hi def link mxpLabel        Label
hi def link mxpLocalLabel   Label
hi def link mxpLabelColon   Delimiter
hi def link mxpMacroName    Function
hi def link mxpSymbolName   Constant
hi def link mxpDirMacro     Macro
hi def link mxpDirCond      PreCondit
hi def link mxpDirLoop      Repeat
hi def link mxpDirInclude   Include
hi def link mxpDirReserved  PreProc
hi def link mxpEqu          Statement
hi def link mxpEnd          Statement
hi def link mxpForKeyword   Keyword
hi def link mxpOperator     Operator
hi def link mxpParen        Delimiter
hi def link mxpHex          Number
hi def link mxpOctal        Number
hi def link mxpBinary       Number
hi def link mxpDecimal      Number
hi def link mxpBadNumber    Error
hi def link mxpHere         Special
hi def link mxpString       String
hi def link mxpEscape       SpecialChar
hi def link mxpSqEscape     SpecialChar
hi def link mxpDqEscape     SpecialChar
hi def link mxpStringJoin   Operator
hi def link mxpJoin         Operator
hi def link mxpLiteral      SpecialChar
hi def link mxpBracketLiteral SpecialChar
hi def link mxpBracket      Delimiter
hi def link mxpEvaluate     Special
hi def link mxpParam        Identifier
hi def link mxpLocalName    Identifier
hi def link mxpLoopVar      Identifier
hi def link mxpSymbolRef    Identifier
hi def link mxpComma        Delimiter
hi def link mxpIncludeName  String
hi def link mxpControl      PreProc
hi def link mxpControlLine  PreProc
hi def link mxpDiagnostic   Special
hi def link mxpDiagError    Error
hi def link mxpDiagWarning  WarningMsg
hi def link mxpDirPass      PreProc
hi def link mxpMarker       PreProc
hi def link mxpMarkerNumber Number
hi def link mxpMarkerPath   String
hi def link mxpTargetDirective PreProc
hi def link mxpTargetDiag   Special
hi def link mxpTargetError  Error
hi def link mxpTargetWarning WarningMsg
hi def link mxpListControl  PreProc
hi def link mxpCR           Ignore

let b:current_syntax = "mxp"

let &cpo = s:cpo_save
unlet s:cpo_save
