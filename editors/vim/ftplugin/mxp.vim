" Vim filetype plugin for the mxp macro language.
if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1

setlocal comments=:; commentstring=;\ %s
" Names may hold '.' and '?', as in the generated labels ??0000.
setlocal iskeyword=@,48-57,46,63,95

let b:undo_ftplugin = "setlocal comments< commentstring< iskeyword<"

" The CR that ends a line in a file of mixed line ends is hidden, also in
" the cursor line, except while inserting or selecting (syntax/mxp.vim).
if has("conceal")
  setlocal conceallevel=2 concealcursor=nc
  let b:undo_ftplugin .= " conceallevel< concealcursor<"
endif
