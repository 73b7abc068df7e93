" mxp sources: *.mxp always; .asm, .inc and .mac files when one of their
" first 200 lines is a statement of mxp: a line whose operation, after a
" label or blanks or in column 1, is one of mxp's % directives (%MACRO,
" %INCLUDE, %IF, %REPT, %FOR, %SWITCH, ...), in any case. A main program
" that includes its macros and calls them is one. nasm's %macro, %include
" and %if are the same words, which mxp carries out: such sources are mxp's
" too. Other sources keep the file type Vim gave them, and under mxp the
" syntax Vim chose for them still highlights their instructions.
autocmd BufNewFile,BufRead *.mxp setfiletype mxp
autocmd BufNewFile,BufRead *.asm,*.inc,*.mac call s:DetectMxp()

let s:statement = '\c^\%([a-z._?][a-z0-9._?]*\s*:\=\)\=\s*%\%('
      \ . 'macro\|endm\|exitm\|local\|gensym\|include\|'
      \ . 'rept\|endrept\|for\|endfor\|'
      \ . 'if\|ifeq\|ifne\|ifb\|ifnb\|ifdef\|ifndef\|else\|elseif\|endif\|'
      \ . 'switch\|case\|default\|endsw'
      \ . '\)\%([a-z0-9._?]\)\@!'

function! s:DetectMxp() abort
  for line in getline(1, 200)
    if line =~ s:statement
      " The file type plugin Vim loaded for assembly may leave no
      " b:undo_ftplugin, which would keep mxp's from loading.
      unlet! b:did_ftplugin
      set filetype=mxp
      return
    endif
  endfor
endfunction
