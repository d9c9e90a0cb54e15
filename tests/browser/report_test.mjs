// Reports, charts and custom views of the generated application, over a copy of the Chinook
// sample: a settings script adds a custom view of the sales (invoice lines with country, date
// and genre), a writable custom view of one table, two reports of the sales (by country and
// year with details and totals; by country without details) and a chart of every kind. The
// pages are read in Chromium and their numbers compared with what sqlite3 answers on the same
// database file; the injection payloads of the data pages go into every parameter of the new
// pages.
//
//   node report_test.mjs path/to/vareru path/to/share/vareru
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { Client, check, chromium, counts, packageZip, serve, share, tokenOf, tool, work } from './harness.mjs';

const db = path.join(work, 'chinook.db');
fs.copyFileSync(path.join(share, 'samples', 'chinook.db'), db);

// What sqlite3 answers on the site's own database file.
function sql(text) {
  const r = spawnSync('sqlite3', ['-json', db, text], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`sqlite3: ${r.stderr}`);
  return r.stdout.trim() ? JSON.parse(r.stdout) : [];
}

const salesSql = "SELECT il.InvoiceLineId, i.InvoiceDate, i.BillingCountry, g.Name AS Genre, t.Name AS Track, " +
  'il.UnitPrice, il.Quantity, il.UnitPrice * il.Quantity AS Amount FROM InvoiceLine il ' +
  'JOIN Invoice i ON i.InvoiceId = il.InvoiceId JOIN Track t ON t.TrackId = il.TrackId JOIN Genre g ON g.GenreId = t.GenreId';
const kinds = ['column', 'bar', 'line', 'area', 'pie', 'doughnut'];
const vbs = (s) => `"${s.replaceAll('"', '""')}"`;
const settings = [
  'Set p = CreateObject("vareru.DIZ")', 'p.Load WScript.Arguments(0)', 'Set ts = p.db.Tables',
  `p.LoadCustomView "Sales", ${vbs(salesSql)}, False`,
  'If p.ProjErr <> "" Then WScript.Echo p.ProjErr : WScript.Quit 1',
  'Set s = ts("Sales")', 's.TblGen = True', 's.TblKey = "InvoiceLineId"', 's.Fields("InvoiceLineId").FldIsPrimaryKey = True',
  's.TblView = True', 's.TblSrchType = "BOTH"', 's.Fields("BillingCountry").FldSearch = True', 's.Fields("BillingCountry").FldSrchOpr = "="',
  's.Fields("Track").FldBasicSearch = True', 's.TblEdit = True', 's.TblDelete = True', 's.Fields("Amount").FldFmtType = "Currency"', 's.Fields("Amount").FldNumDigits = 2',
  'p.LoadCustomView "Cheap Tracks", "SELECT TrackId, Name, UnitPrice FROM Track WHERE UnitPrice < 1", False',
  'Set c = ts("Cheap Tracks")', 'c.TblGen = True', 'c.TblKey = "TrackId"', 'c.Fields("TrackId").FldIsPrimaryKey = True',
  'c.TblView = True', 'c.TblEdit = True', 'c.Fields("TrackId").FldEdit = False',
  // The report by country and year, with details, every summary of the amount, page and grand totals.
  'If Not p.LoadReport("Country Sales", "Sales") Then WScript.Echo p.ProjErr : WScript.Quit 1',
  'Set r = ts("Country Sales")', 'r.TblRptShowDetails = True', 'r.TblRptShowPageTotal = True', 'r.TblRptShowGrandTotal = True',
  'r.TblRecPerPage = 40', 'r.Fields("BillingCountry").FldGroupBy = 1', 'r.Fields("InvoiceDate").FldGroupBy = 2',
  'r.Fields("InvoiceDate").FldGroupByType = "Year"', 'r.Fields("BillingCountry").FldGroupByShowSummary = True',
  'r.Fields("InvoiceDate").FldGroupByShowSummary = True', 'r.Fields("InvoiceLineId").FldList = False',
  'Set a = r.Fields("Amount")', 'a.FldRptAggSum = True', 'a.FldRptAggAvg = True', 'a.FldRptAggMin = True', 'a.FldRptAggMax = True',
  'r.Fields("Quantity").FldRptAggSum = True',
  // The same by country only, without details.
  'If Not p.LoadReport("Country Summary", "Sales") Then WScript.Echo p.ProjErr : WScript.Quit 1',
  'Set r = ts("Country Summary")', 'r.TblRptShowDetails = False', 'r.TblRptShowGrandTotal = True', 'r.TblRecPerPage = 50',
  'r.Fields("BillingCountry").FldGroupBy = 1', 'r.Fields("Amount").FldRptAggSum = True',
  // A chart of every kind on the charts page, and one above the invoices' list.
  ...kinds.flatMap((k, i) => [
    `p.LoadChart "Kind ${i + 1}", "Sales"`, `Set ch = s.Charts("Kind ${i + 1}")`, 'ch.ChartXFldName = "Genre"',
    'ch.ChartYFldName = "Amount"', `ch.ChartType = ${i + 1}`, `ch.ChartCaption = "Sales ${k}"`, 'ch.ChartSortType = 4', 'ch.ChartPosition = 4']),
  'p.LoadChart "By Country", "Invoice"', 'Set ch = ts("Invoice").Charts("By Country")', 'ch.ChartXFldName = "BillingCountry"',
  'ch.ChartYFldName = "Total"', 'ch.ChartType = 1', 'ch.ChartPosition = 1', 'ch.ChartCaption = "Invoices <b>by</b> country"',
  'ts("Invoice").Fields("BillingCountry").FldBasicSearch = True',
  'p.Save WScript.Arguments(0)', ''].join('\r\n');

// "$1,234.56" -> 1234.56
const num = (t) => Number(String(t).replace(/[^0-9.\-]/g, ''));
const near = (a, b) => Math.abs(a - b) < 0.006;

let server;
let browser;
try {
  const project = path.join(work, 'chinook.vpj');
  const site = path.join(work, 'site');
  fs.writeFileSync(path.join(work, 'settings.vbs'), settings);
  let r = tool(['new', db, '-o', project, '--name', 'Chinook Reports', '--dest', site, '--template', packageZip]);
  if (r.ok) r = tool(['run', path.join(work, 'settings.vbs'), project]);
  if (r.ok) r = tool(['generate', project, '--overwrite', 'all', '--template-changed', 'update']);
  if (!check('a project with custom views, reports and charts is generated', r.ok, r.out)) throw new Error('no site');
  check('the chart style sheet is copied beside the project style sheet', fs.existsSync(path.join(site, 'css', 'chart.css')),
        fs.readdirSync(site).join(', '));
  server = await serve(site);
  const base = server.base;
  browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: path.join(work, 'profile'),
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const page = await browser.newPage();
  page.setDefaultTimeout(20000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const go = async (u) => {
    const res = await page.goto(new URL(u, base).href, { waitUntil: 'load' });
    return res.status();
  };

  // ---- The report with two group levels, read whole in its printable version ----
  let status = await go('country_sales_report.asp?print=1');
  const rep = await page.evaluate(() => {
    const sums = (tr) => Object.fromEntries([...tr.querySelectorAll('td.summary')].map((td) => [td.dataset.label,
      Object.fromEntries([...td.querySelectorAll('.agg')].map((a) => [a.querySelector('.agg-label').textContent, a.querySelector('.agg-value').textContent]))]));
    const rows = [...document.querySelectorAll('table.report tbody tr, table.report tfoot tr')];
    return {
      heads1: rows.filter((t) => t.matches('.group-head.level-1')).map((t) => t.querySelector('th').textContent.trim()),
      feet1: rows.filter((t) => t.matches('.group-foot.level-1')).map((t) => ({ text: t.textContent, sums: sums(t) })),
      feet2: rows.filter((t) => t.matches('.group-foot.level-2')).map((t) => ({ text: t.textContent, sums: sums(t) })),
      details: rows.filter((t) => t.matches('.detail')).length,
      grand: rows.filter((t) => t.matches('.grand-total')).map((t) => ({ text: t.textContent, sums: sums(t) }))[0],
      printButton: !!document.querySelector('[data-print]'),
      menu: !!document.querySelector('.topbar'),
    };
  });
  const byCountry = sql(`SELECT BillingCountry AS c, COUNT(*) AS n, SUM(Amount) AS s, AVG(Amount) AS a, MIN(Amount) AS lo, MAX(Amount) AS hi,
    SUM(Quantity) AS q FROM (${salesSql}) GROUP BY BillingCountry ORDER BY BillingCountry`);
  const byYear = sql(`SELECT BillingCountry AS c, strftime('%Y', InvoiceDate) AS y, COUNT(*) AS n, SUM(Amount) AS s
    FROM (${salesSql}) GROUP BY 1, 2 ORDER BY 1, 2`);
  const all = sql(`SELECT COUNT(*) AS n, SUM(Amount) AS s, AVG(Amount) AS a, MAX(Amount) AS hi, SUM(Quantity) AS q FROM (${salesSql})`)[0];
  check('report: the printable version is one page of every record, without menu, with a Print button',
        status === 200 && rep.details === all.n && !rep.menu && rep.printButton, `${status} ${rep.details} ${rep.menu}`);
  check('report: one heading per country, in order, with its number of records',
        rep.heads1.length === byCountry.length && byCountry.every((g, i) => rep.heads1[i].includes(g.c) && rep.heads1[i].includes(`${g.n} records`)),
        `${rep.heads1.slice(0, 3).join(' | ')} / ${JSON.stringify(byCountry.slice(0, 3))}`);
  const badCountry = byCountry.filter((g, i) => {
    const f = rep.feet1[i];
    const a = f?.sums.Amount || {};
    return !(f && f.text.includes(g.c) && near(num(a.Sum), g.s) && near(num(a.Average), g.a) && near(num(a.Min), g.lo)
             && near(num(a.Max), g.hi) && num(f.sums.Quantity?.Sum) === g.q);
  });
  check('report: each country\'s summary (sum, average, min, max of the amount, sum of quantities) is what SQL counts',
        rep.feet1.length === byCountry.length && badCountry.length === 0, JSON.stringify(badCountry.slice(0, 2)) + JSON.stringify(rep.feet1[0]));
  const badYear = byYear.filter((g, i) => {
    const f = rep.feet2[i];
    return !(f && f.text.includes(g.y) && near(num(f.sums.Amount?.Sum), g.s));
  });
  check('report: each year inside each country sums as SQL does',
        rep.feet2.length === byYear.length && badYear.length === 0, `${rep.feet2.length}/${byYear.length} ${JSON.stringify(badYear.slice(0, 2))}`);
  check('report: the grand total counts every record and sums the whole amount',
        rep.grand && rep.grand.text.includes(`${all.n.toLocaleString('en-US')} records`) && near(num(rep.grand.sums.Amount.Sum), all.s)
        && near(num(rep.grand.sums.Amount.Average), all.a) && near(num(rep.grand.sums.Amount.Max), all.hi) && num(rep.grand.sums.Quantity.Sum) === all.q,
        JSON.stringify(rep.grand));

  // ---- Paged: the second page goes on with a group begun on the first; its page total is its rows' ----
  status = await go('country_sales_report.asp?page=2');
  const p2 = await page.evaluate(() => ({
    details: [...document.querySelectorAll('table.report tr.detail td[data-label="Amount"]')].map((td) => td.textContent),
    firstHead: document.querySelector('table.report tr.group-head')?.textContent || '',
    pageTotal: document.querySelector('table.report tr.page-total td.summary[data-label="Amount"] .agg-value')?.textContent,
    grand: !!document.querySelector('table.report tr.grand-total'),
    pager: !!document.querySelector('.pager'),
  }));
  const rows40 = sql(`SELECT Amount FROM (${salesSql}) ORDER BY BillingCountry, CAST(strftime('%Y', InvoiceDate) AS INTEGER), InvoiceLineId LIMIT 40 OFFSET 40`);
  const pageSum = rows40.reduce((s, x) => s + x.Amount, 0);
  check('report paging: 40 records on page 2, the first group marked as continued, the page total of its rows, no grand total yet',
        status === 200 && p2.details.length === 40 && /continued/.test(p2.firstHead) && near(num(p2.pageTotal), pageSum) && !p2.grand && p2.pager,
        JSON.stringify(p2).slice(0, 600) + ' ' + pageSum);

  // ---- Without details: one row per country with its sum ----
  status = await go('country_summary_report.asp');
  const sum = await page.evaluate(() => ({
    rows: [...document.querySelectorAll('table.report tr.group-row')].map((tr) => ({ text: tr.textContent, amount: tr.querySelector('td.summary[data-label="Amount"] .agg-value')?.textContent })),
    details: document.querySelectorAll('table.report tr.detail').length,
    grand: document.querySelector('table.report tr.grand-total td.summary[data-label="Amount"] .agg-value')?.textContent,
  }));
  check('report without details: a row per country with its sum and count, and the grand total',
        status === 200 && sum.details === 0 && sum.rows.length === byCountry.length
        && byCountry.every((g, i) => sum.rows[i].text.includes(g.c) && sum.rows[i].text.includes(`${g.n} records`) && near(num(sum.rows[i].amount), g.s))
        && near(num(sum.grand), all.s), JSON.stringify(sum.rows.slice(0, 2)) + ' ' + sum.grand);

  // ---- Charts: every kind drawn as SVG with the sums SQL gives, largest first ----
  const genres = sql(`SELECT Genre AS g, SUM(Amount) AS s FROM (${salesSql}) GROUP BY Genre ORDER BY SUM(Amount) DESC, Genre`);
  status = await go('charts.asp');
  const charts = await page.evaluate(() => [...document.querySelectorAll('figure.zv-chart')].map((f) => ({
    id: f.id, kind: f.querySelector('svg')?.dataset.kind, caption: f.querySelector('figcaption')?.textContent,
    points: [...f.querySelectorAll('.pt')].map((p) => ({ label: p.dataset.label, value: Number(p.dataset.value) })),
    texts: [...f.querySelectorAll('svg text')].map((t) => t.textContent),
  })));
  for (const [i, kind] of kinds.entries()) {
    const c = charts.find((x) => x.id === `chart-Sales_Kind_${i + 1}`);
    const ok = c && c.kind === kind && c.caption === `Sales ${kind}` && c.points.length === genres.length
      && genres.every((g, j) => c.points[j].label === g.g && near(c.points[j].value, g.s))
      && (kind === 'pie' || kind === 'doughnut' ? c.texts.some((t) => t.startsWith(genres[0].g))
        : c.texts.includes(genres[0].g) && c.texts.includes(`$${genres[0].s.toFixed(2)}`));
    check(`chart ${kind}: drawn as SVG, one point per genre with its SQL sum, labelled`, ok,
          JSON.stringify(c ? { ...c, points: c.points.slice(0, 3), texts: c.texts.slice(0, 12) } : charts.map((x) => x.id)));
  }
  await go('charts.asp?c=Sales_Kind_5');
  const one = await page.$$eval('figure.zv-chart', (f) => f.map((x) => x.id));
  check('charts page: ?c= shows that chart alone', one.length === 1 && one[0] === 'chart-Sales_Kind_5', one.join());
  const css = await page.evaluate(async () => (await fetch('css/chart.css')).status);
  check('charts page: the chart style sheet is served', css === 200, css);

  // A chart above a list follows the list's search.
  await go('invoice_list.asp');
  const listChart = await page.$$eval('.chart-row.top figure.zv-chart .pt', (p) => p.map((x) => [x.dataset.label, Number(x.dataset.value)]));
  const countries = sql('SELECT BillingCountry AS c, SUM(Total) AS s FROM Invoice GROUP BY BillingCountry ORDER BY BillingCountry');
  const caption = await page.$eval('.chart-row.top figcaption', (e) => e.innerHTML);
  check('list chart: above the invoices, a column per country with its total; its caption is text',
        listChart.length === countries.length && countries.every((g, i) => listChart[i][0] === g.c && near(listChart[i][1], g.s))
        && caption === 'Invoices &lt;b&gt;by&lt;/b&gt; country', `${JSON.stringify(listChart.slice(0, 3))} ${caption}`);
  await go('invoice_list.asp?q=Germany');
  const filtered = await page.$$eval('.chart-row.top figure.zv-chart .pt', (p) => p.map((x) => x.dataset.label));
  check('list chart: it counts only what the quick search finds', filtered.length >= 1 && filtered.includes('Germany')
        && filtered.length < countries.length, filtered.join());

  // ---- Custom views: list, view, search over the view's SQL; read-only unless one table's ----
  status = await go('sales_list.asp');
  let html = await page.content();
  check('custom view list: every row of its SQL counted, no add/edit/delete', status === 200 && html.includes(`of ${all.n.toLocaleString('en-US')}`)
        && !/sales_(add|edit|delete)\.asp/.test(html), html.slice(html.indexOf('<main'), html.indexOf('<main') + 400));
  const line = sql(`SELECT Track, BillingCountry FROM (${salesSql}) WHERE InvoiceLineId = 7`)[0];
  status = await go('sales_view.asp?k_InvoiceLineId=7');
  html = await page.content();
  check('custom view record page: the row of the key', status === 200 && html.includes(line.Track) && html.includes(line.BillingCountry), line.Track);
  await go('sales_search.asp');
  await page.type('#x_BillingCountry', 'Brazil');
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('form button[type="submit"]')]);
  const brazil = sql(`SELECT COUNT(*) AS n FROM (${salesSql}) WHERE BillingCountry = 'Brazil'`)[0].n;
  html = await page.content();
  check('custom view search: the list shows the matching rows', html.includes(`of ${brazil}<`) || html.includes(`of ${brazil} `),
        `${brazil} ${page.url()}`);
  const writable = await fetch(new URL('cheap_tracks_edit.asp?k_TrackId=1', base));
  check('custom view over one table: its edit page exists', writable.status === 200, writable.status);
  {
    // Edited through the view, changed in the table.
    const c = new Client(base);
    const form = await c.request('cheap_tracks_edit.asp?k_TrackId=1');
    const post = await c.request('cheap_tracks_edit.asp?k_TrackId=1', { method: 'POST',
      form: { zv_token: tokenOf(form.text), x_Name: 'Renamed through the view', x_UnitPrice: '0.99' } });
    const stored = sql('SELECT Name FROM Track WHERE TrackId = 1')[0].Name;
    check('custom view over one table: an edit changes the table', (post.status === 302 || post.status === 303) && stored === 'Renamed through the view',
          `${post.status} ${stored}`);
  }
  // Asked for edit and delete pages, a view of several tables still changes nothing.
  const closedPages = [];
  for (const u of ['sales_edit.asp?k_InvoiceLineId=1', 'sales_delete.asp?k_InvoiceLineId=1']) {
    const res = await fetch(new URL(u, base));
    const text = await res.text();
    closedPages.push(res.status === 200 && text.includes('read-only') && !text.includes('zv_token'));
  }
  check('custom view over several tables: its edit and delete pages say it is read-only and offer no form',
        closedPages.every(Boolean), closedPages.join());

  // ---- Menu and start page lead to the reports and charts ----
  await go('default.asp');
  const links = await page.$$eval('a', (a) => a.map((x) => x.getAttribute('href')));
  check('start page and menu: the reports, the charts page and each chart', links.includes('country_sales_report.asp')
        && links.includes('country_summary_report.asp') && links.includes('charts.asp') && links.includes('charts.asp?c=Sales_Kind_1'),
        links.join(' '));
  check('no script error in the browser', errors.length === 0, errors.join('\n'));

  // ---- Injection: payloads in every parameter of the new pages ----
  const payloads = ["' OR '1'='1", '1; DROP TABLE Invoice; --', "1' UNION SELECT name, sql FROM sqlite_master --",
                    '<script>window.__x=1</script>', '"><img src=x onerror=alert(1)>'];
  const pages = ['country_sales_report.asp', 'country_summary_report.asp', 'charts.asp', 'sales_list.asp', 'sales_view.asp',
                 'sales_search.asp', 'invoice_list.asp'];
  const params = ['page', 'size', 'print', 'c', 'q', 'order', 'k_InvoiceLineId', 'x_BillingCountry', 'export'];
  const bad = [];
  for (const p of payloads) {
    for (const pg of pages) {
      for (const q of params) {
        const u = `${pg}?${q}=${encodeURIComponent(p)}${q === 'k_InvoiceLineId' ? '' : '&k_InvoiceLineId=3'}`;
        const res = await fetch(new URL(u, base));
        const text = await res.text();
        if (res.status >= 500) bad.push(`${u}: ${res.status}`);
        if (/SQLITE_[A-Z]|syntax error|no such (table|column)|near "[^"]*": |\/tmp\//.test(text)) bad.push(`${u}: SQL or a path shown`);
        if (/[<>"]/.test(p) && text.includes(p)) bad.push(`${u}: payload not encoded`);
      }
    }
  }
  check('injection: no payload breaks a report, chart or custom view page, leaks, or comes back unencoded', bad.length === 0, bad.slice(0, 20).join('\n'));
  await postgresSuite(page);
  await ownerSuite();
  const invoices = sql('SELECT COUNT(*) AS n FROM Invoice')[0].n;
  check('injection: the database is untouched', invoices === 412, invoices);
  check('no script error in the server log', !/vareru-app|script error/i.test(server.log), server.log);
} catch (e) {
  check('the report suite', false, e.stack || String(e));
} finally {
  if (browser) await browser.close();
  if (server) await server.stop();
  if (process.env.VARERU_KEEP_TEST_FILES) console.log(`kept ${work}`);
  else fs.rmSync(work, { recursive: true, force: true });
}
// With logins: a visitor is sent to the login page from a report and from the charts page, and a
// user's report and chart count only the records the user owns, while the administrator's count all.
async function ownerSuite() {
  const dir = path.join(work, 'owners');
  fs.mkdirSync(dir);
  const file = path.join(dir, 'owners.db');
  spawnSync('sqlite3', [file, `
    CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(50) NOT NULL UNIQUE, pass VARCHAR(200) NOT NULL);
    INSERT INTO users (login, pass) VALUES ('ann', 'ann-secret'), ('bob', 'bob-secret');
    CREATE TABLE sale (id INTEGER PRIMARY KEY, region VARCHAR(20) NOT NULL, amount DOUBLE NOT NULL, owner VARCHAR(50));
    INSERT INTO sale (region, amount, owner) VALUES ('North', 10, 'ann'), ('North', 5, 'bob'), ('South', 7, 'ann'),
                                                   ('South', 100, 'bob'), ('East', 1000, 'bob');`]);
  fs.writeFileSync(path.join(dir, 'owners.vbs'), [
    'Set p = CreateObject("vareru.DIZ")', 'p.Load WScript.Arguments(0)',
    'p.SecType = "Table" : p.SecTbl = "users" : p.SecLoginIDFld = "login" : p.SecPasswdFld = "pass"',
    'p.SecLoginID = "admin" : p.SecPasswd = "admin-secret"', 'Set ts = p.db.Tables',
    'ts("sale").TblUserIDFld = "owner"',
    'If Not p.LoadReport("Sales Report", "sale") Then WScript.Echo p.ProjErr : WScript.Quit 1',
    'Set r = ts("Sales Report")', 'r.Fields("region").FldGroupBy = 1', 'r.Fields("amount").FldRptAggSum = True',
    'r.TblRptShowGrandTotal = True', 'p.LoadChart "By Region", "sale"', 'Set ch = ts("sale").Charts("By Region")',
    'ch.ChartXFldName = "region"', 'ch.ChartYFldName = "amount"', 'ch.ChartPosition = 4', 'p.Save WScript.Arguments(0)', ''].join('\r\n'));
  const project = path.join(dir, 'owners.vpj');
  let r = tool(['new', file, '-o', project, '--name', 'Owners', '--dest', path.join(dir, 'site'), '--template', packageZip]);
  if (r.ok) r = tool(['run', path.join(dir, 'owners.vbs'), project]);
  if (r.ok) r = tool(['generate', project, '--overwrite', 'all', '--template-changed', 'update']);
  if (!check('logins: a report and a chart over owned records are generated', r.ok, r.out)) return;
  const s = await serve(path.join(dir, 'site'));
  try {
    const visitor = new Client(s.base);
    const closed = [await visitor.request('sales_report_report.asp'), await visitor.request('charts.asp')];
    check('logins: a visitor is sent to the login page from the report and the charts page',
          closed.every((x) => x.status === 302 && /login\.asp/.test(x.headers.get('location'))), closed.map((x) => x.status).join());
    const seen = async (user, password) => {
      const c = new Client(s.base);
      const form = await c.request('login.asp');
      await c.request('login.asp', { method: 'POST', form: { zv_token: tokenOf(form.text), login: user, password } });
      const rep = (await c.request('sales_report_report.asp?print=1')).text;
      const chart = (await c.request('charts.asp')).text;
      return {
        grand: num((rep.match(/class="grand-total".*?class="agg-value">([^<]+)</s) || [])[1]),
        points: [...chart.matchAll(/class="pt" data-label="([^"]+)" data-value="([^"]+)"/g)].map((m) => `${m[1]}=${m[2]}`).join(','),
      };
    };
    const ann = await seen('ann', 'ann-secret');
    const admin = await seen('admin', 'admin-secret');
    check('logins: a user\'s report and chart count only the user\'s own records; the administrator\'s count all',
          ann.grand === 17 && ann.points === 'North=10,South=7' && admin.grand === 1122 && admin.points === 'East=1000,North=15,South=107',
          JSON.stringify({ ann, admin }));
  } finally {
    await s.stop();
  }
}

// The same grouping in PostgreSQL's dialect (its date and interval groups), over the PostgreSQL
// Chinook of the test servers, which holds the sample's invoices: the report by country, then
// by year, then by steps of 5 of the total, and a line chart below the invoices' list.
async function postgresSuite(page) {
  const pg = 'Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=55432;Database=chinook;UID=vareru;PWD=vareru;';
  const dir = path.join(work, 'pg');
  fs.mkdirSync(dir);
  const project = path.join(dir, 'pg.vpj');
  let r = tool(['new', pg, '-o', project, '--name', 'PG Reports', '--dest', path.join(dir, 'site'), '--template', packageZip]);
  if (!r.ok) {
    if (process.env.VARERU_REQUIRE_SERVERS === '1') check('the PostgreSQL test server answers', false, r.out);
    else console.log('skip - PostgreSQL: the test server is not running');
    return;
  }
  fs.writeFileSync(path.join(dir, 'settings.vbs'), [
    'Set p = CreateObject("vareru.DIZ")', 'p.Load WScript.Arguments(0)', 'Set ts = p.db.Tables',
    'If Not p.LoadReport("Invoice Report", "invoice") Then WScript.Echo p.ProjErr : WScript.Quit 1',
    'Set r = ts("Invoice Report")', 'r.TblRptShowDetails = False', 'r.TblRptShowGrandTotal = True',
    'r.Fields("billing_country").FldGroupBy = 1', 'r.Fields("billing_country").FldGroupByShowSummary = True',
    'r.Fields("invoice_date").FldGroupBy = 2', 'r.Fields("invoice_date").FldGroupByType = "Year"', 'r.Fields("invoice_date").FldGroupByShowSummary = True',
    'r.Fields("total").FldGroupBy = 3', 'r.Fields("total").FldGroupByType = "Interval"', 'r.Fields("total").FldGroupByInterval = 5',
    'r.Fields("customer_id").FldRptAggMax = True', 'r.Fields("invoice_id").FldRptAggMin = True', 'r.Fields("invoice_id").FldRptAggMax = True',
    'p.LoadChart "Totals", "invoice"', 'Set ch = ts("invoice").Charts("Totals")', 'ch.ChartXFldName = "billing_country"',
    'ch.ChartYFldName = "total"', 'ch.ChartType = 3', 'ch.ChartPosition = 2', 'p.Save WScript.Arguments(0)', ''].join('\r\n'));
  r = tool(['run', path.join(dir, 'settings.vbs'), project]);
  if (r.ok) r = tool(['generate', project, '--overwrite', 'all', '--template-changed', 'update']);
  if (!check('PostgreSQL: a report and a chart are generated', r.ok, r.out)) return;
  const s = await serve(path.join(dir, 'site'));
  try {
    await page.goto(new URL('invoice_report_report.asp?print=1', s.base).href, { waitUntil: 'load' });
    const got = await page.evaluate(() => {
      const rows = [...document.querySelectorAll('table.report tbody tr')];
      const text = (tr) => tr.textContent.replace(/\s+/g, ' ').trim();
      return {
        countries: rows.filter((t) => t.matches('.group-head.level-1')).map(text),
        years: rows.filter((t) => t.matches('.group-head.level-2')).map(text),
        steps: rows.filter((t) => t.matches('.group-row.level-3')).map(text),
      };
    });
    const countries = sql('SELECT BillingCountry AS c, COUNT(*) AS n FROM Invoice GROUP BY 1 ORDER BY 1');
    const years = sql("SELECT BillingCountry AS c, strftime('%Y', InvoiceDate) AS y, COUNT(*) AS n FROM Invoice GROUP BY 1, 2 ORDER BY 1, 2");
    const steps = sql("SELECT COUNT(*) AS n, CAST(Total / 5 AS INTEGER) * 5 AS lo FROM Invoice GROUP BY BillingCountry, strftime('%Y', InvoiceDate), 2 ORDER BY BillingCountry, strftime('%Y', InvoiceDate), 2");
    const records = (n) => (n === 1 ? '1 record' : `${n} records`);
    check('PostgreSQL report: countries, then years, then steps of 5 of the total, each counted as SQL counts them',
          got.countries.length === countries.length && countries.every((g, i) => got.countries[i].endsWith(`${g.c} ${records(g.n)}`))
          && got.years.length === years.length && years.every((g, i) => got.years[i].endsWith(`${g.y} ${records(g.n)}`))
          && got.steps.length === steps.length && steps.every((g, i) => got.steps[i].includes(`${g.lo} – ${g.lo + 5} ${records(g.n)}`)),
          JSON.stringify({ c: got.countries.slice(0, 2), y: got.years.slice(0, 2), s: got.steps.slice(0, 2), want: steps.slice(0, 2) }));
    await page.goto(new URL('invoice_list.asp', s.base).href, { waitUntil: 'load' });
    const points = await page.$$eval('.chart-row.bottom figure.zv-chart.kind-line .pt', (p) => p.map((x) => [x.dataset.label, Number(x.dataset.value)]));
    const totals = sql('SELECT BillingCountry AS c, SUM(Total) AS s FROM Invoice GROUP BY 1 ORDER BY 1');
    check('PostgreSQL chart: below the list, a point per country with its total', points.length === totals.length
          && totals.every((g, i) => points[i][0] === g.c && near(points[i][1], g.s)), JSON.stringify(points.slice(0, 3)));
    check('PostgreSQL: no script error in the server log', !/vareru-app|script error/i.test(s.log), s.log);
  } finally {
    await s.stop();
  }
}

console.log(`${counts.passed} passed, ${counts.failed} failed`);
process.exit(counts.failed ? 1 : 0);
