-- Neovim's own LSP client against mxp-lsp, as a user meets it: run by
-- test_neovim.py with MXP_LSP (the server), MXP_ROOT (the project) and
-- MXP_REPORT (where each check writes "ok WHAT" or "FAIL WHAT: WHY").
local server = os.getenv('MXP_LSP')
local root = os.getenv('MXP_ROOT')
local report = {}
local TIMEOUT = 10000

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

local ok, err = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(root .. '/main.asm'))
  local main = vim.api.nvim_get_current_buf()
  local client = vim.lsp.start_client({ name = 'mxp', cmd = { server }, root_dir = root })
  check('the server starts', client ~= nil, 'start_client failed')
  vim.lsp.buf_attach_client(main, client)

  check('an error appears', vim.wait(TIMEOUT, function() return errors(main) == 1 end, 20),
        vim.inspect(vim.diagnostic.get(main)))
  -- Line 3, "%IF 1 EQ", gets its missing operand.
  vim.api.nvim_buf_set_lines(main, 2, 3, false, { '\t%IF 1 EQ 1' })
  check('the error clears when fixed', vim.wait(TIMEOUT, function() return errors(main) == 0 end, 20),
        vim.inspect(vim.diagnostic.get(main)))

  local hover = request('textDocument/hover', 1, 2)
  local text = hover and hover.contents and hover.contents.value or ''
  check('hover shows the expansion', text:find("??0000\tDB\t'hi',13,10", 1, true) ~= nil, text)

  vim.api.nvim_buf_set_lines(main, 4, 4, false, { '\tPR' })
  local items = request('textDocument/completion', 4, 3) or {}
  local labels = {}
  for _, item in ipairs(items.items or items) do table.insert(labels, item.label) end
  check('completion offers the macro', vim.tbl_contains(labels, 'PRINT'), vim.inspect(labels))

  vim.api.nvim_win_set_cursor(0, { 2, 2 })
  vim.lsp.buf.definition()
  local landed = vim.wait(TIMEOUT, function()
    return vim.fn.expand('%:t') == 'macros.inc'
  end, 20)
  check('go to definition lands in the include file', landed and vim.api.nvim_win_get_cursor(0)[1] == 2,
        vim.fn.expand('%:p') .. ' line ' .. vim.api.nvim_win_get_cursor(0)[1])
end)
if not ok then check('the session runs', false, err) end
finish()
