// What the tests of generated applications share: a work folder and the environment the tool
// runs in (its own registry, documents and library folders), a check counter, the tool
// itself, `vareru serve` on a free port, and a small HTTP client with a cookie jar.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const [vareru, share, data] = process.argv.slice(2).map((p) => path.resolve(p));
export const chromium = process.env.VARERU_CHROMIUM || '/usr/bin/chromium';
export const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vareru-app-'));
export const env = {
  ...process.env,
  VARERU_USER_REGISTRY: path.join(work, 'user.reg'),
  VARERU_DOCUMENTS: path.join(work, 'documents'),
  VARERU_LIBRARY_DIR: share,
};
delete env.VARERU_MACHINE_REGISTRY;
export const packageZip = path.join(share, 'templates', 'default.zip');

export const counts = { passed: 0, failed: 0 };
export function check(name, ok, detail) {
  if (ok) counts.passed++;
  else counts.failed++;
  console.log(`${ok ? 'ok' : 'FAIL'} - ${name}${ok ? '' : ': ' + String(detail).slice(0, 2000)}`);
  return ok;
}

export function tool(args) {
  const r = spawnSync(vareru, args, { env, encoding: 'utf8', timeout: 180000 });
  return { ok: r.status === 0, out: `${r.stdout}\n${r.stderr}` };
}

export async function serve(dir) {
  const server = spawn(vareru, ['serve', dir, '--port', '0', '--threads', '2'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const s = { server, log: '' };
  server.stderr.on('data', (d) => { s.log += d; });
  s.base = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('vareru serve did not start: ' + s.log)), 20000);
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/on (http:\/\/\S+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    server.on('exit', (code) => reject(new Error(`vareru serve exited (${code}): ${s.log}`)));
  });
  s.stop = async () => {
    server.kill('SIGTERM');
    await new Promise((r) => (server.exitCode !== null ? r() : server.on('exit', r)));
  };
  return s;
}

// A small HTTP client with a cookie jar (one session), for the requests no browser makes.
export class Client {
  constructor(base) {
    this.base = base;
    this.cookies = new Map();
  }
  cookieHeader(extra = {}) {
    const all = new Map([...this.cookies, ...Object.entries(extra)]);
    return [...all].map(([k, v]) => `${k}=${v}`).join('; ');
  }
  async request(url, { method = 'GET', form, headers = {}, cookies = {} } = {}) {
    const h = { Cookie: this.cookieHeader(cookies), ...headers };
    let body;
    if (form) {
      body = new URLSearchParams(form).toString();
      h['Content-Type'] = 'application/x-www-form-urlencoded';
    }
    const res = await fetch(new URL(url, this.base), { method, headers: h, body, redirect: 'manual' });
    for (const c of res.headers.getSetCookie()) {
      const [pair] = c.split(';');
      const i = pair.indexOf('=');
      this.cookies.set(pair.slice(0, i).trim(), pair.slice(i + 1));
    }
    return { status: res.status, headers: res.headers, text: await res.text() };
  }
}

export const hrefs = (html) => [...html.matchAll(/href="([^"#]+)"/g)].map((m) => m[1].replaceAll('&amp;', '&'))
  .filter((u) => !/^(https?:|mailto:|data:|\/\/)/.test(u));
export const tokenOf = (html) => (html.match(/name="zv_token" value="([0-9a-f]+)"/) || [])[1];
