-- Neovim's own LSP client against mxp-lsp, as a user meets it: run by
-- test_neovim.py after the README's setup (init.lua), in Neovim started as
-- `nvim ../main.asm` from the project's folder inc/. Reads MXP_ROOT (the
-- project), MXP_ELSEWHERE (a folder with no project file above it),
-- MXP_MODE ("session", or "missing" when mxp-lsp is not on PATH) and
-- MXP_REPORT, where each check writes "ok WHAT" or "FAIL WHAT: WHY".
local root = os.getenv('MXP_ROOT')
local report = {}
local TIMEOUT = 10000
local MISSING_MESSAGE = 'mxp-lsp not found'

local function check(what, ok, why)
  table.insert(report, (ok and 'ok ' or 'FAIL ') .. what .. (ok and '' or (': ' .. tostring(why))))
end

local function finish()
  vim.fn.writefile(report, os.getenv('MXP_REPORT'))
  vim.cmd('qall!')
end

local function errors(bufnr)
  return #vim.diagnostic.get(bufnr, { severity = vim.diagnostic.severity.ERROR })
end

local function edit(path)
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  return vim.api.nvim_get_current_buf()
end

-- The clients, of one buffer or all; get_clients is 0.10's name.
local function clients(bufnr)
  if vim.lsp.get_clients then return vim.lsp.get_clients({ bufnr = bufnr }) end
  return bufnr and vim.lsp.buf_get_clients(bufnr) or vim.lsp.get_active_clients()
end

-- The client attached to the buffer, once it is.
local function client_of(bufnr)
  local found
  vim.wait(TIMEOUT, function()
    local _, client = next(clients(bufnr))
    found = client
    return found ~= nil
  end, 20)
  return found
end

local function request(method, line, character)
  local params = {
    textDocument = vim.lsp.util.make_text_document_params(),
    position = { line = line, character = character },
  }
  local replies = vim.lsp.buf_request_sync(0, method, params, TIMEOUT) or {}
  for _, reply in pairs(replies) do
    if reply.result then return reply.result end
  end
  return nil
end

-- The server's features through the client, on main.asm (the current buffer).
local function features(main)
  check('an error appears, and only it', vim.wait(TIMEOUT, function() return errors(main) == 1 end, 20),
        vim.inspect(vim.diagnostic.get(main)))
  -- Line 4, "%IF NEXT EQ", gets its missing operand.
  vim.api.nvim_buf_set_lines(main, 3, 4, false, { '\t%IF NEXT EQ 4' })
  check('the error clears when fixed', vim.wait(TIMEOUT, function() return errors(main) == 0 end, 20),
        vim.inspect(vim.diagnostic.get(main)))

  local hover = request('textDocument/hover', 2, 2)
  local text = hover and hover.contents and hover.contents.value or ''
  check('hover shows the expansion', text:find("??0000\tDB\t'hi',13,10", 1, true) ~= nil, text)

  vim.api.nvim_buf_set_lines(main, 6, 6, false, { '\tPR' })
  local items = request('textDocument/completion', 6, 3) or {}
  local labels = {}
  for _, item in ipairs(items.items or items) do table.insert(labels, item.label) end
  check('completion offers the macro', vim.tbl_contains(labels, 'PRINT'), vim.inspect(labels))
  check('CTRL-X CTRL-O completes from the server', vim.bo[main].omnifunc == 'v:lua.vim.lsp.omnifunc',
        vim.bo[main].omnifunc)

  vim.api.nvim_win_set_cursor(0, { 3, 2 })
  vim.lsp.buf.definition()
  local landed = vim.wait(TIMEOUT, function()
    return vim.fn.expand('%:t') == 'macros.inc'
  end, 20)
  check('go to definition lands in the include file', landed and vim.api.nvim_win_get_cursor(0)[1] == 2,
        vim.fn.expand('%:p') .. ' line ' .. vim.api.nvim_win_get_cursor(0)[1])
end

-- On main.asm after features() (which put '\tPR' at line 7): a label
-- jump, and hover on a call inside a %REPT.
local function label_and_block(main)
  vim.api.nvim_set_current_buf(main)
  local lines = vim.api.nvim_buf_get_lines(main, 0, -1, false)
  local jump, call
  for n, text in ipairs(lines) do
    if text == '\tjmp\tstart' then jump = n end
    if text == "\tPRINT\t'r'" then call = n end
  end
  vim.api.nvim_win_set_cursor(0, { jump, 6 })
  vim.lsp.buf.definition()
  local landed = vim.wait(TIMEOUT, function() return vim.api.nvim_win_get_cursor(0)[1] ~= jump end, 20)
  local at = vim.api.nvim_win_get_cursor(0)
  check('a label jump lands on the label', landed and lines[at[1]] == 'start:\tnop' and at[2] == 0,
        vim.inspect(at))
  local hover = request('textDocument/hover', call - 1, 2)
  local text = hover and hover.contents and hover.contents.value or ''
  check('hover inside a %REPT shows the expansion',
        text:find('1 of 2 expansions', 1, true) ~= nil and text:find("DB\t'r',13,10", 1, true) ~= nil, text)
end

-- What the setup starts, and for which root.
local function setup_checks(main, first)
  check('the client is rooted at the project file, not the current folder',
        first.config.root_dir == root, first.config.root_dir)

  local defs = edit(root .. '/inc/defs.inc')
  check('a file of EQU lines alone is mxp', vim.bo[defs].filetype == 'mxp', vim.bo[defs].filetype)
  local defs_client = client_of(defs)
  check('a file of the same root gets the same client', defs_client and defs_client.id == first.id,
        defs_client and defs_client.id)

  -- The form of Neovim 0.8 and later, vim.lsp.start, is given what the
  -- client in use was started with (here 0.7's start_client, or 0.8's own).
  local original = vim.lsp.start
  local given
  vim.lsp.start = function(config, opts)
    given = config
    if original then return original(config, opts) end
  end
  local util = edit(root .. '/util.asm')
  vim.lsp.start = original
  local same = given ~= nil
  for _, key in ipairs({ 'name', 'cmd', 'root_dir', 'init_options' }) do
    same = same and vim.deep_equal(given[key], first.config[key])
  end
  check('vim.lsp.start is given the same configuration', same,
        vim.inspect(given) .. ' against ' .. vim.inspect(first.config))
  if original then
    local util_client = client_of(util)
    check('vim.lsp.start reuses the root\'s client', util_client and util_client.id == first.id,
          util_client and util_client.id)
  end

  local solo = edit(os.getenv('MXP_ELSEWHERE') .. '/solo.asm')
  local solo_client = client_of(solo)
  check('a file with no project file above it gets its folder as root, in a client of its own',
        solo_client and solo_client.id ~= first.id
          and solo_client.config.root_dir == os.getenv('MXP_ELSEWHERE'),
        solo_client and solo_client.config.root_dir)
  vim.api.nvim_set_current_buf(main)
end

local function session()
  local main = vim.api.nvim_get_current_buf()
  check('the main source opened from inc/ is mxp', vim.bo[main].filetype == 'mxp', vim.bo[main].filetype)
  local first = client_of(main)
  check('the server starts', first ~= nil, 'no client attached')
  if not first then return end
  features(main)
  setup_checks(main, first)
  label_and_block(main)
end

local function missing()
  local main = vim.api.nvim_get_current_buf()
  check('the main source is mxp without the server', vim.bo[main].filetype == 'mxp', vim.bo[main].filetype)
  edit(root .. '/inc/defs.inc')
  local messages = vim.fn.execute('messages')
  local told, at = 0, 1
  while messages:find(MISSING_MESSAGE, at, true) do
    told = told + 1
    at = messages:find(MISSING_MESSAGE, at, true) + 1
  end
  check('a missing server is told once', told == 1, messages)
  check('and raises no error', not messages:find('Error', 1, true), messages)
  check('and starts no client', next(clients()) == nil, vim.inspect(clients()))
end

local ok, err = pcall(os.getenv('MXP_MODE') == 'missing' and missing or session)
if not ok then check('the session runs', false, err) end
table.insert(report, 'ok the session ran to its end')
finish()
