" mxp sources: *.mxp always; .asm, .inc and .mac files when one of their
" first 200 lines is a statement of mxp: a line whose operation, after a
" label or blanks or in column 1, is one of mxp's % directives (%MACRO,
" %INCLUDE, %IF, %REPT, %FOR, %SWITCH, ...), in any case. A main program
" that includes its macros and calls them is one. nasm's %macro, %include
" and %if are the same words, which mxp carries out: such sources are mxp's
" too. So is a file of constants, whose every line is a symbol's EQU or
" TEQ (at least one), a comment or blank: an include file such as defs.inc
" holds nothing else. Other sources keep the file type Vim gave them, and
" under mxp the syntax Vim chose for them still highlights their
" instructions.
autocmd BufNewFile,BufRead *.mxp setfiletype mxp
autocmd BufNewFile,BufRead *.asm,*.inc,*.mac call s:DetectMxp()

" A line of a file of constants: NAME EQU value, NAME: TEQ value, ...
let s:constant = '\c^[a-z._?][a-z0-9._?]*\%(\s*:\s*\|\s\+\)\%(equ\|teq\)\s\+[^[:space:];]'
" ... or one that holds no statement.
let s:nothing = '^\s*\%(;.*\)\=$'

let s:statement = '\c^\%([a-z._?][a-z0-9._?]*\s*:\=\)\=\s*%\%('
      \ . 'macro\|endm\|exitm\|local\|gensym\|include\|'
      \ . 'rept\|endrept\|for\|endfor\|'
      \ . 'if\|ifeq\|ifne\|ifb\|ifnb\|ifdef\|ifndef\|else\|elseif\|endif\|'
      \ . 'switch\|case\|default\|endsw'
      \ . '\)\%([a-z0-9._?]\)\@!'

function! s:DetectMxp() abort
  for line in getline(1, 200)
    if line =~ s:statement
      call s:SetMxp()
      return
    endif
  endfor
  if s:OnlyConstants()
    call s:SetMxp()
  endif
endfunction

" Every line is read: one instruction anywhere makes it another file.
function! s:OnlyConstants() abort
  let found = 0
  for lnum in range(1, line('$'))
    let line = getline(lnum)
    if line =~ s:constant
      let found = 1
    elseif line !~ s:nothing
      return 0
    endif
  endfor
  return found
endfunction

function! s:SetMxp() abort
  " The file type plugin Vim loaded for assembly may leave no
  " b:undo_ftplugin, which would keep mxp's from loading.
  unlet! b:did_ftplugin
  set filetype=mxp
endfunction
