" mxp sources: *.mxp always; other assembly sources when they define a
" macro the mxp way, its name in column 1 before %MACRO. Other sources keep
" the file type Vim gave them.
autocmd BufNewFile,BufRead *.mxp setfiletype mxp
autocmd BufNewFile,BufRead *.asm,*.inc,*.mac call s:DetectMxp()

function! s:DetectMxp() abort
  for line in getline(1, 200)
    if line =~? '^[a-z._?][a-z0-9._?]*\s*:\=\s*%macro\%([a-z0-9._?]\)\@!'
      set filetype=mxp
      return
    endif
  endfor
endfunction
