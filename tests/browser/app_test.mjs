// The generated application, end to end: `vareru demo --no-serve` builds the Chinook demo
// (vareru new, the demo settings, vareru generate with the default package), nwind.mdb and,
// when the test servers run, the PostgreSQL Chinook are generated too; each site is served by
// `vareru serve` and every page reached from its menu is requested (none may fail with a
// script or database error). Over the Chinook site Chromium then lists, pages, sorts,
// searches, adds, edits, copies and deletes, sees validation errors, uses a lookup select,
// follows master/detail and downloads the exports; the injection suite sends SQL and script
// payloads in every query parameter, form field and cookie of each page kind, and a
// cross-site POST.
//
//   node app_test.mjs path/to/vareru path/to/share/vareru path/to/data
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { vareru, data, chromium, work, env, packageZip, counts, check, tool, serve, Client, hrefs, tokenOf } from './harness.mjs';

// ---- The sites ---------------------------------------------------------------------------

const sites = [];
{
  const r = tool(['demo', '--dir', path.join(work, 'chinook'), '--no-serve']);
  if (check('vareru demo creates and generates the Chinook application', r.ok, r.out)) {
    sites.push({ name: 'chinook', dir: path.join(work, 'chinook', 'site'), writable: true, lists: 11 });
  }
}
{
  const dir = path.join(work, 'nwind');
  fs.mkdirSync(dir);
  const project = path.join(dir, 'nwind.vpj');
  // The base tables (the saved queries have no key, and view pages need one).
  let r = tool(['new', path.join(data, 'access', 'nwind.mdb'), '-o', project, '--name', 'Northwind', '--dest',
                path.join(dir, 'site'), '--template', packageZip, '--tables',
                'Categories,Customers,Employees,Order Details,Orders,Products,Shippers,Suppliers']);
  if (r.ok) r = tool(['generate', project, '--overwrite', 'all', '--template-changed', 'update']);
  if (check('nwind.mdb is generated', r.ok, r.out)) sites.push({ name: 'nwind', dir: path.join(dir, 'site'), writable: false, lists: 8 });
}
{
  const pg = 'Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=55432;Database=chinook;UID=vareru;PWD=vareru;';
  const dir = path.join(work, 'pg');
  fs.mkdirSync(dir);
  const project = path.join(dir, 'pg.vpj');
  let r = tool(['new', pg, '-o', project, '--name', 'Chinook PostgreSQL', '--dest', path.join(dir, 'site'), '--template', packageZip]);
  if (r.ok) {
    r = tool(['generate', project, '--overwrite', 'all', '--template-changed', 'update']);
    if (check('the PostgreSQL Chinook is generated', r.ok, r.out)) sites.push({ name: 'postgres', dir: path.join(dir, 'site'), writable: true, lists: 11 });
  } else if (process.env.VARERU_REQUIRE_SERVERS === '1') {
    check('the PostgreSQL test server answers', false, r.out);
  } else {
    console.log('skip - PostgreSQL: the test server is not running');
  }
}

{
  // A table with a BLOB column and a column naming a file of the upload folder, both file fields.
  const dir = path.join(work, 'files');
  fs.mkdirSync(dir);
  const db = path.join(dir, 'docs.db');
  const made = spawnSync('sqlite3', [db, 'CREATE TABLE doc (id INTEGER PRIMARY KEY, title VARCHAR(80) NOT NULL, data BLOB, fname VARCHAR(200));']);
  const settings = path.join(dir, 'files.vbs');
  fs.writeFileSync(settings, [
    'Set p = CreateObject("vareru.DIZ")', 'p.Load WScript.Arguments(0)', 'Set t = p.db.Tables("doc")',
    'Set f = t.Fields("data")', 'f.FldGenerate = True : f.FldAdd = True : f.FldEdit = True : f.FldView = True : f.FldList = True',
    'f.FldHtmlTag = "FILE"', 't.Fields("fname").FldHtmlTag = "FILE"', 'p.Save WScript.Arguments(0)', ''].join('\r\n'));
  const project = path.join(dir, 'docs.vpj');
  let r = { ok: made.status === 0, out: String(made.stderr) };
  if (r.ok) r = tool(['new', db, '-o', project, '--name', 'Files', '--dest', path.join(dir, 'site'), '--template', packageZip]);
  if (r.ok) r = tool(['run', settings, project]);
  if (r.ok) r = tool(['generate', project, '--overwrite', 'all', '--template-changed', 'update']);
  if (check('a table with file fields is generated', r.ok, r.out)) {
    sites.push({ name: 'files', dir: path.join(dir, 'site'), writable: true, lists: 1 });
  }
}


// Every page reached from the start page's menu: the list pages, and from each list the first
// link of every kind (view, edit, copy, delete, add, search, sort, paging, export).
async function crawl(site) {
  const c = new Client(site.base);
  const seen = new Set();
  const failures = [];
  const readOnly = [];
  const kindOf = (u) => u.replace(/=[^&]*/g, '=');
  const fetchPage = async (u) => {
    const r = await c.request(u);
    if (r.status >= 500 || !(r.status < 400 || r.status === 404)) failures.push(`${u}: ${r.status} ${r.text.slice(0, 300)}`);
    return r;
  };
  const home = await fetchPage('default.asp');
  const lists = [...new Set(hrefs(home.text).filter((u) => /_list\.asp$/.test(u)))];
  for (const list of lists) {
    const r = await fetchPage(list);
    for (const u of hrefs(r.text)) {
      if (!u.endsWith('.asp') && !u.includes('.asp?')) continue;
      const k = kindOf(u);
      if (seen.has(k)) continue;
      seen.add(k);
      const p = await fetchPage(u);
      if (/_(add|edit|delete)\.asp/.test(u) && p.status === 200) readOnly.push(p.text.includes('The database is read-only here'));
    }
  }
  return { lists, requested: seen.size + lists.length + 1, failures, readOnly };
}

// ---- Every page of every site ------------------------------------------------------------

const servers = {};
try {
  for (const site of sites) {
    const s = await serve(site.dir);
    servers[site.name] = s;
    site.base = s.base;
    const r = await crawl(site);
    check(`${site.name}: every page answers without an error (${r.requested} pages over ${r.lists.length} lists)`,
          r.lists.length >= site.lists && r.failures.length === 0, r.failures.join('\n'));
    check(`${site.name}: no script error in the server log`, !/error|vareru-app/i.test(s.log), s.log);
    if (!site.writable) {
      check(`${site.name}: add, edit and delete pages say the database is read-only`,
            r.readOnly.length > 0 && r.readOnly.every(Boolean), JSON.stringify(r.readOnly));
    }
  }
  if (servers.files) await uploadSuite(servers.files.base, sites.find((x) => x.name === 'files').dir);
  if (servers.chinook) {
    await browserSuite(servers.chinook.base);
    await injectionSuite(servers.chinook.base);
    check('chinook: no script error in the server log after the suites', !/vareru-app|script error/i.test(servers.chinook.log),
          servers.chinook.log);
  }
} catch (e) {
  check('the application suite', false, e.stack || String(e));
} finally {
  for (const s of Object.values(servers)) await s.stop();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${counts.passed} passed, ${counts.failed} failed`);
process.exit(counts.failed ? 1 : 0);

// ---- The browser suite over Chinook ------------------------------------------------------

async function browserSuite(base) {
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: path.join(work, 'profile'),
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  const errors = [];
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(15000);
    page.on('pageerror', (e) => errors.push(e.message));
    // A record page answering 404 (the deleted record) is meant; any other console error is not.
    page.on('console', (m) => { if (m.type() === 'error' && !/status of 404/.test(m.text())) errors.push(m.text()); });
    const go = (u) => page.goto(new URL(u, base).href, { waitUntil: 'load' });
    const submit = (sel) => Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click(sel)]);
    const cells = (col) => page.$$eval(`table.grid tbody tr`, (rows, col) =>
      rows.map((r) => r.querySelectorAll('td')[col]?.textContent.trim()), col);
    const summary = () => page.$eval('.pager-info, .records', (e) => e.textContent.trim()).catch(() => '');
    const colOf = (caption) => page.$$eval('table.grid thead th', (ths, caption) =>
      ths.findIndex((th) => th.textContent.trim() === caption), caption);

    // List and paging.
    await go('album_list.asp');
    const titleCol = await colOf('Title');
    let titles = await cells(titleCol);
    check('list: 20 albums on the first page, with the record count',
          titles.length === 20 && titles[0] === 'For Those About To Rock We Salute You' && (await page.content()).includes('of 347'),
          titles.join('|'));
    await submit('a[href*="page=2"]');
    titles = await cells(titleCol);
    check('paging: the second page starts with album 21', titles.length === 20 && titles[0] === 'Prenda Minha', titles[0]);

    // Sorting by a column heading, then reversed.
    await go('album_list.asp');
    await submit('th a.sort[href*="order=Title"]');
    titles = await cells(titleCol);
    const sorted = [...titles].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    check('sort: by title ascending', titles[0] === '...And Justice For All' && titles.join() === sorted.join(), titles.slice(0, 3).join('|'));
    await submit('th a.sort[href*="Title"]');
    titles = await cells(titleCol);
    check('sort: a second click reverses', titles[0] === '[1997] Black Light Syndrome' && titles.join() === [...titles].sort().reverse().join(),
          titles.slice(0, 3).join('|'));

    // Quick search.
    await go('album_list.asp');
    await page.type('form.quick-search input[name="q"]', 'Rock');
    await submit('form.quick-search button');
    titles = await cells(titleCol);
    const artists = await cells(await colOf('Artist'));
    check('quick search: only matching albums', titles.length > 0 && titles.every((t, i) => /rock/i.test(t + ' ' + artists[i])),
          titles.join('|'));

    // Advanced search with the lookup select.
    await go('album_search.asp');
    await page.select('#x_ArtistId', '1');
    await submit('form button[type="submit"]');
    titles = await cells(titleCol);
    check('advanced search by a lookup: the two AC/DC albums', titles.length === 2 && titles.includes('Let There Be Rock'), titles.join('|'));

    // Add with the lookup select, then find it.
    await go('album_add.asp');
    const options = await page.$$eval('#x_ArtistId option', (o) => o.length);
    check('lookup select: every artist offered', options === 276, options);
    await page.type('#x_Title', 'Zoë – Test Album');
    await page.select('#x_ArtistId', '8');
    await submit('form.form-card button[type="submit"]');
    let html = await page.content();
    check('add: the record is added', html.includes('The record was added.'), page.url());
    await go('album_list.asp?q=' + encodeURIComponent('Zoë – Test'));
    titles = await cells(titleCol);
    check('add: the new album is listed with its artist', titles.length === 1 && (await cells(await colOf('Artist')))[0] === 'Audioslave',
          titles.join('|'));
    const newId = (await cells(await colOf('Album Id')))[0];

    // Edit.
    await go(`album_edit.asp?k_AlbumId=${newId}`);
    check('edit: the form holds the stored values', (await page.$eval('#x_Title', (e) => e.value)) === 'Zoë – Test Album'
          && (await page.$eval('#x_ArtistId', (e) => e.value)) === '8', newId);
    await page.$eval('#x_Title', (e) => { e.value = 'Edited Album'; });
    await submit('form.form-card button[type="submit"]');
    await go(`album_view.asp?k_AlbumId=${newId}`);
    check('edit: the view shows the change', (await page.content()).includes('Edited Album'), newId);

    // Copy.
    await go(`album_add.asp?copy=1&k_AlbumId=${newId}`);
    check('copy: the add form starts from the record', (await page.$eval('#x_Title', (e) => e.value)) === 'Edited Album', newId);
    await page.$eval('#x_Title', (e) => { e.value = 'Copied Album'; });
    await submit('form.form-card button[type="submit"]');
    await go('album_list.asp?q=Album');
    titles = await cells(titleCol);
    check('copy: both records exist', titles.includes('Edited Album') && titles.includes('Copied Album'), titles.join('|'));

    // Validation: the browser stops an empty required field; the server checks again.
    await go('album_add.asp');
    await page.click('form.form-card button[type="submit"]');
    await new Promise((r) => setTimeout(r, 300));
    const shownBelow = await page.$eval('#x_Title', (e) => e.closest('.control')?.querySelector('.field-error')?.textContent);
    check('validation in the browser: nothing sent, the message below the empty title',
          page.url().endsWith('album_add.asp') && shownBelow === 'Title is required.', `${page.url()} ${shownBelow}`);
    await page.$eval('form.form-card', (f) => {
      f.noValidate = true;
      f.removeAttribute('data-check');
      for (const e of f.querySelectorAll('input, select')) {
        for (const a of ['required', 'maxlength', 'data-required', 'data-maxlength']) e.removeAttribute(a);
      }
    });
    await page.$eval('#x_Title', (e) => { e.value = 'x'.repeat(200); });
    await submit('form.form-card button[type="submit"]');
    html = await page.content();
    check('validation on the server: a too long title and a missing artist are named',
          html.includes('Title is too long.') && html.includes('Artist is required.') && html.includes('Please correct the fields'),
          html.slice(html.indexOf('<main'), html.indexOf('<main') + 1500));

    // Delete (a confirmation page, then the POST), and multi-delete of the copy.
    await go(`album_delete.asp?k_AlbumId=${newId}`);
    check('delete: a GET only asks', (await page.content()).includes('Do you really want to delete'), newId);
    await submit('form button.danger, form button[type="submit"]');
    await go(`album_view.asp?k_AlbumId=${newId}`);
    check('delete: the record is gone', (await page.content()).includes('The record does not exist'), newId);
    await go('album_list.asp?q=Copied');
    await page.click('table.grid tbody input[type="checkbox"]');
    page.once('dialog', (d) => d.accept());
    await submit('form[data-multi] button[data-multi-button]');
    html = await page.content();
    if (html.includes('Do you really want')) await submit('form button.danger, form button[type="submit"]');
    await go('album_list.asp?q=Copied');
    check('multiple delete: the selected record is gone', (await page.content()).includes('No records match'), page.url());

    // Master/detail: an artist's albums, and Add presets the artist.
    await go('artist_view.asp?k_ArtistId=1');
    html = await page.content();
    check('master/detail: the artist shows its albums', html.includes('Let There Be Rock') && html.includes('For Those About To Rock'),
          'AC/DC');
    await submit('a[href="album_list.asp?fk_ArtistId=1"]');
    titles = await cells(titleCol);
    check('master/detail: "Show all" lists only that artist\'s albums', titles.length === 2, titles.join('|'));
    await go('album_add.asp?fk_ArtistId=1');
    check('master/detail: Add presets the master', (await page.$eval('#x_ArtistId', (e) => e.value)) === '1', '');

    // Exports, fetched with the browser's session.
    const exported = await page.evaluate(async () => {
      const out = {};
      for (const f of ['csv', 'xml', 'html', 'excel', 'word']) {
        const r = await fetch(`album_list.asp?export=${f}&q=Rock`);
        out[f] = { type: r.headers.get('content-type'), disposition: r.headers.get('content-disposition'), text: await r.text() };
      }
      const doc = new DOMParser().parseFromString(out.xml.text, 'application/xml');
      out.xmlOk = !doc.querySelector('parsererror');
      out.xmlRecords = doc.documentElement ? doc.documentElement.children.length : 0;
      return out;
    });
    const csvLines = exported.csv.text.trim().split(/\r?\n/);
    check('export CSV: a header and one line per matching album', /csv/.test(exported.csv.type) && csvLines[0].includes('Title')
          && csvLines.length === titlesMatching(exported.html.text) + 1 && /attachment/.test(exported.csv.disposition || ''),
          `${exported.csv.type} ${csvLines.length} ${exported.csv.disposition}`);
    check('export XML: well-formed, one element per record', exported.xmlOk && exported.xmlRecords === csvLines.length - 1,
          `${exported.xmlRecords} ${exported.xml.text.slice(0, 300)}`);
    check('export Excel and Word: tables of the records', /<table/i.test(exported.excel.text) && /<table/i.test(exported.word.text)
          && /excel/.test(exported.excel.type) && /word/.test(exported.word.type), `${exported.excel.type} ${exported.word.type}`);

    // The small screen: the menu folds behind its button.
    await page.setViewport({ width: 390, height: 800 });
    await go('album_list.asp');
    const hidden = await page.$eval('#site-menu', (e) => getComputedStyle(e).display === 'none' || e.offsetHeight === 0);
    await page.click('[data-menu-toggle]');
    const shown = await page.$eval('#site-menu', (e) => e.offsetHeight > 0);
    check('small screens: the menu opens from its button', hidden && shown, `${hidden} ${shown}`);
  } catch (e) {
    check('browser suite', false, e.stack || String(e));
  } finally {
    await browser.close();
  }
  check('no script error in the browser', errors.length === 0, errors.join('\n'));
}

function titlesMatching(html) {
  return (html.match(/<tr/g) || []).length - 1;
}

// ---- The injection suite over Chinook ----------------------------------------------------

async function injectionSuite(base) {
  const payloads = [
    "' OR '1'='1",
    "1; DROP TABLE Album; --",
    "1' UNION SELECT name, sql, 1 FROM sqlite_master --",
    '<script>window.__x=1</script>',
    '"><img src=x onerror=alert(1)>',
    "javascript:alert(1)",
  ];
  const dangerous = (p) => /[<>"]/.test(p);
  const c = new Client(base);
  const count = async () => {
    const r = await c.request('album_list.asp');
    return (r.text.match(/of ([\d,]+)</) || [])[1];
  };
  const before = await count();
  const leaks = [];
  const errors = [];
  const look = (where, r, p) => {
    if (r.status >= 500) errors.push(`${where}: ${r.status}`);
    if (/SQLITE_[A-Z]|syntax error|no such (table|column)|near "[^"]*": |\[ODBC|\/tmp\//.test(r.text)) leaks.push(`${where}: SQL or a path shown`);
    if (dangerous(p) && r.text.includes(p)) leaks.push(`${where}: payload not encoded`);
  };
  const pages = ['album_list.asp', 'album_view.asp', 'album_edit.asp', 'album_delete.asp', 'album_add.asp',
                 'album_search.asp', 'track_list.asp', 'default.asp'];
  const params = ['k_AlbumId', 'q', 'order', 'page', 'size', 'export', 'copy', 'fk_ArtistId', 'x_Title', 'x_ArtistId',
                  'y_ArtistId', 'z_ArtistId', 'k_TrackId', 'x_Milliseconds', 'z_Milliseconds', 'x_UnitPrice'];
  for (const p of payloads) {
    for (const pageName of pages) {
      for (const q of params) {
        const u = `${pageName}?${q}=${encodeURIComponent(p)}${q === 'k_AlbumId' ? '' : '&k_AlbumId=1'}`;
        look(`GET ${u}`, await c.request(u), p);
      }
      look(`cookie on ${pageName}`, await c.request(`${pageName}?k_AlbumId=1`,
        { cookies: { ASPSESSIONID: encodeURIComponent(p), zv_flash: encodeURIComponent(p), pref: encodeURIComponent(p) } }), p);
    }
  }
  check('injection: no payload in a query parameter or cookie breaks a page', errors.length === 0, errors.slice(0, 20).join('\n'));
  check('injection: nothing leaks and every payload comes back encoded', leaks.length === 0, leaks.slice(0, 20).join('\n'));

  // Form fields: each payload stored through the add form comes back as the same text, encoded.
  const storeErrors = [];
  for (const p of payloads) {
    const form = await c.request('album_add.asp');
    const r = await c.request('album_add.asp', { method: 'POST', form: { zv_token: tokenOf(form.text), x_Title: p, x_ArtistId: '1' } });
    if (r.status !== 302 && r.status !== 303) storeErrors.push(`add ${p}: ${r.status}`);
    const list = await c.request(`album_list.asp?q=${encodeURIComponent(p)}`);
    look(`list of ${p}`, list, p);
    const shown = list.text.includes(p.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;').replaceAll('"', '&quot;')
      .replaceAll("'", '&#39;')) || list.text.includes(p.replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;').replaceAll('"', '&quot;'));
    if (!shown) storeErrors.push(`stored ${p} is not shown as text`);
    // A hostile artist value and hostile fields beside the real ones change nothing.
    const form2 = await c.request('album_add.asp');
    const r2 = await c.request('album_add.asp', { method: 'POST',
      form: { zv_token: tokenOf(form2.text), x_Title: 'Should not exist', x_ArtistId: p, x_AlbumId: '1', k_AlbumId: p } });
    look(`add with artist ${p}`, r2, p);
    if (r2.status === 302 || r2.status === 303) storeErrors.push(`add with artist ${p} was accepted`);
    const edit = await c.request('album_edit.asp?k_AlbumId=2');
    const r3 = await c.request('album_edit.asp?k_AlbumId=2', { method: 'POST',
      form: { zv_token: tokenOf(edit.text), x_Title: p, x_ArtistId: p } });
    look(`edit with ${p}`, r3, p);
  }
  const album2 = await c.request('album_view.asp?k_AlbumId=2');
  check('injection: every form payload is stored as plain text and shown encoded; bad lookup values refused',
        storeErrors.length === 0 && album2.text.includes('Balls to the Wall'), storeErrors.join('\n'));
  const after = await count();
  check('injection: no record was added or removed beyond the form posts', Number(after.replace(/,/g, '')) ===
        Number(before.replace(/,/g, '')) + payloads.length, `${before} -> ${after}`);

  // Requests that change data without the session's token, by GET, or from another origin.
  const fresh = new Client(base);
  const form = await fresh.request('album_delete.asp?k_AlbumId=3');
  const token = tokenOf(form.text);
  const attempts = [
    ['delete by GET', await fresh.request('album_delete.asp?k_AlbumId=3&confirm=1&key=3&zv_token=' + token)],
    ['delete without the token', await fresh.request('album_delete.asp', { method: 'POST', form: { confirm: '1', key: '3' } })],
    ['delete with another session\'s token', await new Client(base).request('album_delete.asp',
      { method: 'POST', form: { confirm: '1', key: '3', zv_token: token } })],
    ['delete from another origin', await fresh.request('album_delete.asp', { method: 'POST',
      form: { confirm: '1', key: '3', zv_token: token }, headers: { Origin: 'http://evil.example' } })],
    ['edit from another origin', await fresh.request('album_edit.asp?k_AlbumId=3', { method: 'POST',
      form: { x_Title: 'hijacked', x_ArtistId: '1', zv_token: token }, headers: { Origin: 'http://evil.example' } })],
  ];
  const still = await fresh.request('album_view.asp?k_AlbumId=3');
  check('CSRF: changes without the token, by GET or from another origin are refused and change nothing',
        attempts.every(([, r]) => r.status !== 302 && r.status !== 303 && r.status < 500)
        && still.text.includes('Restless and Wild') && !still.text.includes('hijacked'),
        attempts.map(([n, r]) => `${n}: ${r.status}`).join(', '));
}

// ---- Uploads: a BLOB column and a file of the upload folder, sent back by the file pages ----

async function uploadSuite(base, siteDir) {
  const c = new Client(base);
  const send = async (fields) => {
    const page = await c.request('doc_add.asp');
    const form = new FormData();
    form.append('zv_token', tokenOf(page.text));
    for (const [k, v] of Object.entries(fields)) (typeof v === 'string' ? form.append(k, v) : form.append(k, v[0], v[1]));
    const res = await fetch(new URL('doc_add.asp', base), { method: 'POST', body: form, redirect: 'manual',
      headers: { Cookie: c.cookieHeader() } });
    return { status: res.status, text: await res.text() };
  };
  const bytes = new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x00, 0xff, 0x0d, 0x0a, 0x80, 0x41]);
  const sent = await send({ x_title: 'First', x_data: [new Blob(['hello, ', 'blob\n']), 'note.txt'],
                            x_fname: [new Blob([bytes]), 'report.pdf'] });
  check('upload: a form with two files is stored', sent.status === 302 || sent.status === 303, `${sent.status} ${sent.text.slice(0, 500)}`);
  const blob = await c.request('doc_data_file.asp?k_id=1');
  check('download: the BLOB column comes back as sent, as an attachment that cannot run',
        blob.text === 'hello, blob\n' && /nosniff/.test(blob.headers.get('x-content-type-options'))
        && /sandbox/.test(blob.headers.get('content-security-policy') || ''), `${blob.status} ${blob.text}`);
  const res = await fetch(new URL('doc_fname_file.asp?k_id=1', base), { headers: { Cookie: c.cookieHeader() } });
  const got = new Uint8Array(await res.arrayBuffer());
  check('download: the file of the upload folder comes back byte for byte, typed by its extension',
        res.status === 200 && got.length === bytes.length && got.every((b, i) => b === bytes[i])
        && res.headers.get('content-type') === 'application/pdf', `${res.status} ${res.headers.get('content-type')} ${got}`);
  const stored = fs.readdirSync(path.join(siteDir, 'uploads'));
  check('upload: the file is kept in the upload folder under a new name', stored.length === 1 && /^\d{8}-[0-9a-f]+-report\.pdf$/.test(stored[0]),
        `${stored.join(', ')} / ${fs.readdirSync(siteDir).join(', ')}`);
  const refused = await send({ x_title: 'Page', x_fname: [new Blob(['<script>alert(1)</script>']), 'page.html'] });
  check('upload: markup is refused', refused.status === 200 && refused.text.includes('files of this type cannot be uploaded'),
        `${refused.status} ${refused.text.slice(0, 300)}`);
}
