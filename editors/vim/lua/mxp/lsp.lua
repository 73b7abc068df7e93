-- mxp-lsp for Neovim 0.7 and later: require('mxp.lsp').setup(opts) in
-- init.lua, with this folder's parent on the runtime path, starts the server
-- for buffers of file type mxp (which ftdetect/mxp.vim sets).
--
-- opts, all optional:
--   cmd           the server's command, default { 'mxp-lsp' } from PATH
--   init_options  the server's settings, as in mxp-lsp.json: options,
--                 include, sources, skippedHints. A key left out is the
--                 project file's.
--
-- The root of a buffer is the nearest folder above it that holds
-- mxp-lsp.json, else the buffer's own folder; each root gets one client.
-- Neovim 0.8 and later start it with vim.lsp.start, 0.7 with
-- vim.lsp.start_client; both are given the same configuration.
local M = {}

local PROJECT_FILE = 'mxp-lsp.json'
local DEFAULT_CMD = { 'mxp-lsp' }

-- Neovim 0.7's clients by root; 0.8's vim.lsp.start finds its own.
local clients = {}

-- The folder of the nearest project file above path, else path's folder.
function M.root(path)
  local dir = vim.fn.fnamemodify(path, ':p:h')
  local at = dir
  while true do
    if (vim.uv or vim.loop).fs_stat(at .. '/' .. PROJECT_FILE) then return at end
    local parent = vim.fn.fnamemodify(at, ':h')
    if parent == at then return dir end
    at = parent
  end
end

-- What both forms start the server with for the buffer.
function M.config(bufnr, opts)
  local init_options = opts.init_options
  return {
    name = 'mxp',
    cmd = opts.cmd or DEFAULT_CMD,
    root_dir = M.root(vim.api.nvim_buf_get_name(bufnr)),
    init_options = init_options,
    -- The same settings if the server asks for the section "mxp".
    settings = init_options and { mxp = init_options } or nil,
    on_attach = function(_, attached)
      vim.bo[attached].omnifunc = 'v:lua.vim.lsp.omnifunc'
    end,
  }
end

local function start_0_7(bufnr, config)
  local id = clients[config.root_dir]
  local client = id and vim.lsp.get_client_by_id(id)
  if not client or client.is_stopped() then
    id = vim.lsp.start_client(config)
    clients[config.root_dir] = id
  end
  if id then vim.lsp.buf_attach_client(bufnr, id) end
end

function M.attach(bufnr, opts)
  local config = M.config(bufnr, opts or {})
  if vim.fn.executable(config.cmd[1]) == 0 then
    -- Once: the buffer opens without the server.
    vim.notify_once(('mxp: %s not found (not on PATH?); mxp files open without the language server')
                      :format(config.cmd[1]), vim.log.levels.WARN)
    return
  end
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = bufnr })
  else
    start_0_7(bufnr, config)
  end
end

function M.setup(opts)
  local group = vim.api.nvim_create_augroup('mxp_lsp', { clear = true })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = 'mxp',
    callback = function(args) M.attach(args.buf, opts) end,
  })
end

return M
